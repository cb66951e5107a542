#pragma once
// The playlist field's text (Edit1) as playlists, and playlists as its text. One playlist is its path as it
// is; several are each in double quotes, separated by spaces, as a file dialog shows several files:
//   /m/a.pls              -> {"/m/a.pls"}
//   "/m/a.pls" "/m/b.wpl" -> {"/m/a.pls", "/m/b.wpl"}
// A leading "~/" (or a lone "~") is the home folder. Blank text is no playlist. Nothing here fails.

#include <QString>
#include <QStringList>

QStringList playlistsInField(const QString& text);
QString fieldForPlaylists(const QStringList& playlists);
// path with a leading "~/" or a lone "~" made the home folder; any other path as it is.
QString homeExpanded(const QString& path);
