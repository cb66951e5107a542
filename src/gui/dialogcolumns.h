#pragma once
// Room for what Qt's own file dialog shows. fitColumns gives the columns of the dialog's detailed view (name,
// size, type, date) room for what they show for folders and for files named like fileNames ("a.pls"), the
// date's whole text included, and the places beside the view room for their whole names; the dialog widens
// where both need more room than it has. Call it as the dialog is shown, its own layout done. A dialog laid
// out otherwise keeps the sizes Qt gave it.

#include <QStringList>

class QFileDialog;

void fitColumns(QFileDialog& dialog, const QStringList& fileNames);
