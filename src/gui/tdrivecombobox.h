#pragma once
// The drive selector: the mounted volumes a user would pick from, each shown by its mount point, its name,
// its size and free space ("/media/stick  (MUSIC, 7.8 GB, 3.1 GB free)"), or "not answering" for one that
// does not tell its size in time (a stale network share, a hung FUSE helper): the sizes are asked on threads
// of their own (VolumeSpaceProbe), so no volume can hold up the window.
//
// Linked to a directory list, it selects the volume that holds the list's current directory (none when no
// volume does) and follows it as it changes, remembering for each volume the folder last shown on it in this
// session. Choosing a volume makes the list show that volume's current directory: the folder last opened on
// it, else (never visited, or that folder is gone) its mount point. The volumes are read again each time the
// popup opens, so a stick plugged in after start appears. Each item's data is its mount point, as bytes.
// Every mount point listed in this session is remembered (mountPointsSeen), for the window to tell an empty
// folder a stick was mounted on from a destination.

#include "fs/mounts.h"
#include "volumes.h"

#include <QByteArray>
#include <QComboBox>
#include <QTimer>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class TDirectoryListBox;

class TDriveComboBox : public QComboBox {
    Q_OBJECT

public:
    using VolumeSource = std::function<std::vector<carrytune::Volume>()>;

    explicit TDriveComboBox(QWidget* parent = nullptr);

    // Links the list whose directory this selector follows and sets.
    void setDirList(TDirectoryListBox* list);
    // Replaces the volumes shown (the constructor reads the system's own). The selection stays on the volume
    // that holds the list's directory.
    void setVolumes(std::vector<carrytune::Volume> volumes);
    const std::vector<carrytune::Volume>& volumes() const { return m_volumes; }
    // Where the volumes are read from when the popup opens: systemVolumes unless replaced. Replacing
    // it reads the volumes from the new source at once.
    void setVolumeSource(VolumeSource source);

    // Reads the volumes afresh, then opens the list of them.
    void showPopup() override;

    // The mount points of every volume listed since this selector was made, "/" left out.
    const std::set<std::string>& mountPointsSeen() const { return m_seen; }
    // The sizes of the volumes shown, as answered so far, in their order.
    std::vector<VolumeSpace> spaces() const { return m_probe.answers(); }

private:
    // Shows the answers come in so far; polls until every volume answered or was given up.
    void showSpaces();
    QString describeVolume(std::size_t index, const VolumeSpace& space) const;
    void followDirectory(const QByteArray& path);
    void openVolume(int index);
    void selectHolding(const QByteArray& path);

    std::vector<carrytune::Volume> m_volumes;
    VolumeSource m_source;
    // The folder last shown on each volume, by mount point.
    std::map<std::string, QByteArray> m_lastFolder;
    TDirectoryListBox* m_list = nullptr;
    std::set<std::string> m_seen;
    VolumeSpaceProbe m_probe;
    QTimer m_poll;
};
