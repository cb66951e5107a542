#include "dialogcolumns.h"

#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QSplitter>
#include <QTime>
#include <QTreeView>
#include <algorithm>

namespace {

// The widest text among samples, in the view's font.
int widest(const QWidget* view, const QStringList& samples) {
    int width = 0;
    for (const QString& sample : samples) {
        width = std::max(width, view->fontMetrics().horizontalAdvance(sample));
    }
    return width;
}

} // namespace

void fitColumns(QFileDialog& dialog, const QStringList& fileNames) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr || view->header()->count() < 4) {
        return;
    }
    const QLocale locale = dialog.locale();
    QStringList dates;
    for (int month = 1; month <= 12; ++month) {
        dates << locale.toString(QDateTime(QDate(2000, month, 28), QTime(20, 58, 58)), QLocale::ShortFormat);
    }
    const QStringList sizes{locale.formattedDataSize(1023 * 1024 - 10), locale.formattedDataSize(999 << 20)};
    // The file types the view names for the files, as the system's MIME database describes them.
    QStringList types{QStringLiteral("Folder")};
    const QMimeDatabase mimeTypes;
    for (const QString& name : fileNames) {
        types << mimeTypes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment();
    }
    const int padding = 2 * view->fontMetrics().averageCharWidth();
    QHeaderView* header = view->header();
    const int wanted[] = {header->sectionSize(0), widest(view, sizes), widest(view, types),
                          widest(view, dates)};
    int columns = 0;
    for (int section = 0; section < 4; ++section) {
        const int width =
            std::max(header->sectionSizeHint(section), wanted[section] + (section > 0 ? padding : 0));
        header->resizeSection(section, width);
        columns += width;
    }
    const int missing =
        columns + view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth() - view->width();
    if (missing > 0) {
        dialog.resize(dialog.width() + missing, dialog.height());
    }
    // The places beside the view show their whole names too.
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    if (splitter != nullptr && places != nullptr && splitter->count() == 2) {
        const int placesWidth =
            std::max(places->width(), places->sizeHintForColumn(0) + 2 * places->frameWidth() + padding);
        splitter->setSizes({placesWidth, splitter->width() - splitter->handleWidth() - placesWidth});
    }
}
