/*
 * Fills the selector with mounted volumes and keeps it in step with a linked directory list, in
 * both directions. A refill replaces the items and asks the probe for sizes; a timer then rewrites
 * the item texts as answers arrive. Item index, position in m_volumes and position in the probe's
 * answers are the same number, so all three must be replaced together. A user's choice goes to the
 * list, whose directoryChanged comes back to move the selection and record the folder.
 */
#include "tdrivecombobox.h"

#include "fs/paths.h"
#include "tdirectorylistbox.h"
#include "timelimit.h"
#include "volumes.h"

#include <QFile>
#include <QSignalBlocker>
#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// The view borrows the array's bytes, so it must not outlive path.
std::string_view bytes(const QByteArray& path) {
    return {path.constData(), static_cast<std::size_t>(path.size())};
}

} // namespace

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent), m_source(systemVolumes) {
    // activated fires only on a user's choice, so selecting an item from code never reopens a
    // folder.
    connect(this, &QComboBox::activated, this, &TDriveComboBox::openVolume);
    m_poll.setInterval(50);
    connect(&m_poll, &QTimer::timeout, this, &TDriveComboBox::showSpaces);
    setVolumes(m_source());
}

void TDriveComboBox::setDirList(TDirectoryListBox* list) {
    if (m_list != nullptr) {
        disconnect(m_list, nullptr, this, nullptr);
    }
    m_list = list;
    if (m_list != nullptr) {
        connect(m_list, &TDirectoryListBox::directoryChanged, this, &TDriveComboBox::followDirectory);
        followDirectory(m_list->directory());
    }
}

void TDriveComboBox::setVolumes(std::vector<carrytune::Volume> volumes) {
    // Read before clear() drops the items; it is used only when no list is linked.
    const QByteArray selected = currentData().toByteArray();
    m_volumes = std::move(volumes);
    {
        const QSignalBlocker blocker(this);
        clear();
        std::vector<std::string> mountPoints;
        for (std::size_t i = 0; i < m_volumes.size(); ++i) {
            const std::string& mountPoint = m_volumes[i].mountPoint;
            addItem(describeVolume(i, {}), QByteArray::fromStdString(mountPoint));
            mountPoints.push_back(mountPoint);
            if (mountPoint != "/") {
                m_seen.insert(mountPoint);
            }
        }
        // Adding to an empty box selects its first item; undoing that while signals are blocked
        // lets the selection made below count as a change.
        setCurrentIndex(-1);
        m_probe.ask(mountPoints);
    }
    showSpaces();
    if (m_list != nullptr) {
        selectHolding(m_list->directory());
    } else {
        setCurrentIndex(std::max(findData(selected), 0));
    }
}

QString TDriveComboBox::describeVolume(std::size_t index, const VolumeSpace& space) const {
    const carrytune::Volume& volume = m_volumes[index];
    QString details = QFile::decodeName(QByteArray::fromStdString(volume.name));
    if (const QString size = describeSpace(space); !size.isEmpty()) {
        details += QStringLiteral(", ") + size;
    }
    return QFile::decodeName(QByteArray::fromStdString(volume.mountPoint)) + QStringLiteral("  (") + details +
           QStringLiteral(")");
}

void TDriveComboBox::showSpaces() {
    const std::vector<VolumeSpace> spaces = m_probe.answers();
    for (std::size_t i = 0; i < spaces.size() && i < m_volumes.size(); ++i) {
        const QString text = describeVolume(i, spaces[i]);
        // Unchanged texts are left alone, since this runs every 50 ms while answers are awaited.
        if (itemText(static_cast<int>(i)) != text) {
            setItemText(static_cast<int>(i), text);
        }
    }
    if (m_probe.settled()) {
        m_poll.stop();
    } else if (!m_poll.isActive()) {
        m_poll.start();
    }
}

void TDriveComboBox::setVolumeSource(VolumeSource source) {
    m_source = std::move(source);
    setVolumes(m_source());
}

void TDriveComboBox::showPopup() {
    if (m_source) {
        setVolumes(m_source());
    }
    QComboBox::showPopup();
}

void TDriveComboBox::followDirectory(const QByteArray& path) {
    const std::size_t index = carrytune::volumeHolding(m_volumes, bytes(path));
    if (index < m_volumes.size()) {
        m_lastFolder[m_volumes[index].mountPoint] = path;
    }
    selectHolding(path);
}

void TDriveComboBox::openVolume(int index) {
    if (m_list == nullptr || index < 0 || static_cast<std::size_t>(index) >= m_volumes.size()) {
        return;
    }
    const std::string& mountPoint = m_volumes[static_cast<std::size_t>(index)].mountPoint;
    QByteArray folder = QByteArray::fromStdString(mountPoint);
    // With /media/stick/Rock remembered for /media/stick, that folder opens if it still exists;
    // otherwise /media/stick opens and, through followDirectory, replaces it as the remembered
    // folder when the directory changes.
    if (const auto last = m_lastFolder.find(mountPoint); last != m_lastFolder.end()) {
        const std::string path = last->second.toStdString();
        // On a volume that does not answer, the mount point is shown, not waited for.
        if (withinTimeLimit<bool>([path] { return carrytune::directoryExists(path); }).value_or(false)) {
            folder = last->second;
        }
    }
    m_list->setDirectory(folder);
}

void TDriveComboBox::selectHolding(const QByteArray& path) {
    const std::size_t index = carrytune::volumeHolding(m_volumes, bytes(path));
    // An index equal to the volume count means that none holds path, and -1 clears the selection.
    setCurrentIndex(index < m_volumes.size() ? static_cast<int>(index) : -1);
}
