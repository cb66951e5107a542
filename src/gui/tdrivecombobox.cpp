#include "tdrivecombobox.h"

#include "tdirectorylistbox.h"

// First cut: enough for the window to build; replaced by the full selector.
TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) { setVolumes(carrytune::listVolumes()); }

void TDriveComboBox::setDirList(TDirectoryListBox* list) { m_list = list; }

void TDriveComboBox::setVolumes(std::vector<carrytune::Volume> volumes) {
    m_volumes = std::move(volumes);
    clear();
    for (const auto& volume : m_volumes) {
        addItem(QString::fromStdString(volume.mountPoint));
    }
}
