// The playlist dialog's name filters, as the dialog's file-type list and its matching read them.

#include "playlistfilters.h"

#include <QTest>

class PlaylistFiltersTest : public QObject {
    Q_OBJECT

private slots:
    void anyCaseGlob_data();
    void anyCaseGlob();
    void filtersNameTheKindsThenAllFiles();
};

void PlaylistFiltersTest::anyCaseGlob_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("glob");
    QTest::newRow("letters") << ".pls"
                             << "*.[pP][lL][sS]";
    QTest::newRow("digits stand as they are") << ".m3u8"
                                              << "*.[mM]3[uU]8";
    QTest::newRow("capitals give the same glob") << ".XSPF"
                                                 << "*.[xX][sS][pP][fF]";
    QTest::newRow("a second dot") << ".m3u.bak"
                                  << "*.[mM]3[uU].[bB][aA][kK]";
}

void PlaylistFiltersTest::anyCaseGlob() {
    QFETCH(QString, extension);
    QFETCH(QString, glob);
    const QByteArray bytes = extension.toUtf8();
    QCOMPARE(::anyCaseGlob(std::string_view(bytes.data(), static_cast<size_t>(bytes.size()))), glob);
}

// The dialog shows the part before the parentheses as the filter's name; the globs choose the files.
void PlaylistFiltersTest::filtersNameTheKindsThenAllFiles() {
    QCOMPARE(playlistNameFilters(),
             QStringList({"PLS,WPL,M3U,XSPF (*.[pP][lL][sS] *.[wW][pP][lL] *.[mM]3[uU] *.[mM]3[uU]8 "
                          "*.[xX][sS][pP][fF])",
                          "All files (*)"}));
}

QTEST_APPLESS_MAIN(PlaylistFiltersTest)
#include "playlistfilters_test.moc"
