#pragma once
// The drive selector: the mounted volumes a user would pick from, each shown by its mount point and name.
//
// Linked to a directory list, it selects the volume that holds the list's current directory and follows it as
// it changes. Choosing a volume makes the list show that volume's current directory: the folder last opened on
// it in this session, else its mount point.

#include "mounts.h"

#include <QComboBox>
#include <vector>

class TDirectoryListBox;

class TDriveComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TDriveComboBox(QWidget* parent = nullptr);

    // Links the list whose directory this selector follows and sets.
    void setDirList(TDirectoryListBox* list);
    // Replaces the volumes shown (the constructor reads the system's own).
    void setVolumes(std::vector<carrytune::Volume> volumes);
    const std::vector<carrytune::Volume>& volumes() const { return m_volumes; }

private:
    std::vector<carrytune::Volume> m_volumes;
    TDirectoryListBox* m_list = nullptr;
};
