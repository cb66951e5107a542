// The volumes this system offers, read through Qt: the root, no pseudo file systems, and real mounts made by
// the test (a stick listed, a tmpfs not).

#include "testmount.h"
#include "volumes.h"

#include <QTest>
#include <algorithm>

namespace {

// Puts the whole list into one line for failure messages, each volume as {mount point, name,
// type}.
QString describe(const std::vector<carrytune::Volume>& volumes) {
    QString text;
    for (const auto& volume : volumes) {
        text += QStringLiteral("{%1, %2, %3} ")
                    .arg(QString::fromStdString(volume.mountPoint), QString::fromStdString(volume.name),
                         QString::fromStdString(volume.type));
    }
    return text;
}

// The mount point of the volume holding path, or empty when none does.
std::string holder(const std::vector<carrytune::Volume>& volumes, const std::string& path) {
    // An index at or past the end of the list means that no volume holds the path, so it is
    // checked before use.
    const std::size_t index = carrytune::volumeHolding(volumes, path);
    return index < volumes.size() ? volumes[index].mountPoint : std::string();
}

} // namespace

class VolumesTest : public QObject {
    Q_OBJECT

private slots:
    void thisSystemHasItsRootAndNoPseudoFileSystems();
    void aStickMountedNowIsListedAndATmpfsIsNot();
};

void VolumesTest::thisSystemHasItsRootAndNoPseudoFileSystems() {
    const auto volumes = systemVolumes();
    QVERIFY2(std::any_of(volumes.begin(), volumes.end(), [](const auto& v) { return v.mountPoint == "/"; }),
             qPrintable(describe(volumes)));
    for (const auto& volume : volumes) {
        // The root passes this check, as it lies in neither folder. A failure prints the whole
        // list, not just the offending volume.
        QVERIFY2(!carrytune::folderHolds("/proc", volume.mountPoint) &&
                     !carrytune::folderHolds("/sys", volume.mountPoint) && volume.type != "tmpfs",
                 qPrintable(describe(volumes)));
    }
    // Strings compare byte by byte, so "/" comes before "/home"; equal neighbours would still
    // count as sorted.
    QVERIFY(std::is_sorted(volumes.begin(), volumes.end(),
                           [](const auto& a, const auto& b) { return a.mountPoint < b.mountPoint; }));
}

void VolumesTest::aStickMountedNowIsListedAndATmpfsIsNot() {
    auto stick = carrytune::test::TestMount::exfat(4 << 20);
    // Where the stick cannot be mounted the test is skipped with the reason, not failed.
    if (!stick.available()) {
        QSKIP(stick.why().c_str());
    }
    auto ram = carrytune::test::TestMount::tmpfs(1 << 20);
    // The list is read after both mounts and while both objects are in scope, so the stick and the
    // tmpfs are there to be found or left out.
    const auto volumes = systemVolumes();
    // The root holds this path as well, so the answer must be the stick's own mount point, not
    // merely some volume.
    QCOMPARE(holder(volumes, stick.path()), stick.path());
    // A stick missing from the list has already ended the test at the comparison above, so the
    // index is in range.
    const auto& volume = volumes[carrytune::volumeHolding(volumes, stick.path())];
    QVERIFY2(volume.type.starts_with("fuse"), volume.type.c_str());
    if (ram.available()) {
        // The path may still be held by the volume around it, so the check is only that its own
        // mount point is not the answer.
        QVERIFY2(holder(volumes, ram.path()) != ram.path(), qPrintable(describe(volumes)));
    }
}

QTEST_MAIN(VolumesTest)
#include "volumes_test.moc"
