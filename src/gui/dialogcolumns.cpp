#include "dialogcolumns.h"

#include <QAbstractItemView>
#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QMimeDatabase>
#include <QScrollBar>
#include <QSplitter>
#include <QTime>
#include <QTreeView>
#include <algorithm>
#include <array>

namespace {

// The widest of texts in the widget's font.
int widest(const QWidget& widget, const QStringList& texts) {
    int width = 0;
    for (const QString& text : texts) {
        width = std::max(width, widget.fontMetrics().horizontalAdvance(text));
    }
    return width;
}

// The room the size, type and date columns need for their widest texts: the sizes of files up to almost
// 1000 MiB, the type names of folders and of files named like fileNames (as the system's MIME database
// describes them), and a date and time of each month in the short format of the view's locale.
std::array<int, 3> wantedWidths(const QWidget& view, const QStringList& fileNames) {
    const QLocale locale = view.locale();
    const QStringList sizes{locale.formattedDataSize(1023 * 1024 - 10), locale.formattedDataSize(999 << 20)};
    QStringList types{QStringLiteral("Folder")};
    const QMimeDatabase mimeTypes;
    for (const QString& name : fileNames) {
        types << mimeTypes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment();
    }
    QStringList dates;
    for (int month = 1; month <= 12; ++month) {
        dates << locale.toString(QDateTime(QDate(2000, month, 28), QTime(20, 58, 58)), QLocale::ShortFormat);
    }
    return {widest(view, sizes), widest(view, types), widest(view, dates)};
}

// The dialog's detailed view. QFileDialog offers no public way to its views' column widths: a proxy model
// (setProxyModel) changes what the columns hold and their headers' size hints, not their widths; the widths
// travel in saveState and restoreState only inside a byte layout Qt keeps to itself; and the columns do not
// grow when the dialog does. So this leans on one fact about the dialog's insides, not on the names Qt gives
// them: its detailed view is the one tree view it holds (its file list and its places are list views). A
// dialog with no tree view, or with several, keeps Qt's widths, which the window's tests would show.
QTreeView* detailView(QFileDialog& dialog) {
    const QList<QTreeView*> views = dialog.findChildren<QTreeView*>();
    if (views.size() != 1 || views.front()->header()->count() < 4) {
        return nullptr;
    }
    return views.front();
}

// Gives the view's name column at least the width it has and the others room for wanted plus padding;
// answers the width the view lacks to show them all, or 0 or less when it has enough.
int fitSections(QTreeView& view, const std::array<int, 3>& wanted, int padding) {
    QHeaderView* header = view.header();
    int columns = 0;
    for (int section = 0; section < 4; ++section) {
        const int content =
            section == 0 ? header->sectionSize(0) : wanted[static_cast<size_t>(section - 1)] + padding;
        const int width = std::max(header->sectionSizeHint(section), content);
        header->resizeSection(section, width);
        columns += width;
    }
    return columns + view.verticalScrollBar()->sizeHint().width() + 2 * view.frameWidth() - view.width();
}

// The places beside the view: the list on the other side of the splitter the view sits in, found from the
// view up so that no other part of the dialog is taken.
struct Places {
    QSplitter* splitter = nullptr;
    int index = 0; // of the places in the splitter
    QAbstractItemView* list = nullptr;
};

Places placesBeside(QTreeView& view) {
    for (QWidget* side = &view; side != nullptr && !side->isWindow(); side = side->parentWidget()) {
        auto* splitter = qobject_cast<QSplitter*>(side->parentWidget());
        if (splitter == nullptr) {
            continue;
        }
        if (splitter->count() != 2) {
            return {};
        }
        const int index = 1 - splitter->indexOf(side);
        return {splitter, index, qobject_cast<QAbstractItemView*>(splitter->widget(index))};
    }
    return {};
}

} // namespace

void fitColumns(QFileDialog& dialog, const QStringList& fileNames) {
    QTreeView* view = detailView(dialog);
    if (view == nullptr) {
        return;
    }
    const int padding = 2 * view->fontMetrics().averageCharWidth();
    // The places' whole names come first; the room they take is the view's loss, and the dialog's to give.
    const Places places = placesBeside(*view);
    int placesWidth = 0;
    int placesGrowth = 0;
    if (places.list != nullptr) {
        placesWidth = std::max(places.list->width(),
                               places.list->sizeHintForColumn(0) + 2 * places.list->frameWidth() + padding);
        placesGrowth = placesWidth - places.list->width();
    }
    const int missing = fitSections(*view, wantedWidths(*view, fileNames), padding) + placesGrowth;
    if (missing > 0) {
        dialog.resize(dialog.width() + missing, dialog.height());
    }
    if (places.list != nullptr) {
        QList<int> sizes(2, places.splitter->width() - places.splitter->handleWidth() - placesWidth);
        sizes[places.index] = placesWidth;
        places.splitter->setSizes(sizes);
    }
}
