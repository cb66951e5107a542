/*
 * Keeps the combo box and the linked directory list in step in both directions. A user's choice
 * goes through openVolume to the list's setDirectory; the directoryChanged that follows comes back
 * to followDirectory, which records the folder and moves the selection. An item's index is also
 * its volume's index in m_volumes, so setVolumes replaces both together.
 */
#include "tdrivecombobox.h"

#include "fs/paths.h"
#include "tdirectorylistbox.h"
#include "volumes.h"

#include <QFile>
#include <QSignalBlocker>
#include <algorithm>
#include <string_view>
#include <utility>

namespace {

std::string_view bytes(const QByteArray& path) {
    return {path.constData(), static_cast<std::size_t>(path.size())};
}

} // namespace

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent), m_source(systemVolumes) {
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so
    // selectHolding never leads back into openVolume.
    connect(this, &QComboBox::activated, this, &TDriveComboBox::openVolume);
    setVolumes(m_source());
}

void TDriveComboBox::setDirList(TDirectoryListBox* list) {
    if (m_list != nullptr) {
        disconnect(m_list, nullptr, this, nullptr);
    }
    m_list = list;
    if (m_list != nullptr) {
        connect(m_list, &TDirectoryListBox::directoryChanged, this, &TDriveComboBox::followDirectory);
        // The signal reports only later changes, so the directory shown at linking time is taken
        // over here.
        followDirectory(m_list->directory());
    }
}

void TDriveComboBox::setVolumes(std::vector<carrytune::Volume> volumes) {
    const QByteArray selected = currentData().toByteArray();
    m_volumes = std::move(volumes);
    {
        const QSignalBlocker blocker(this);
        clear();
        for (const auto& volume : m_volumes) {
            const QByteArray mountPoint = QByteArray::fromStdString(volume.mountPoint);
            addItem(QFile::decodeName(mountPoint) + QStringLiteral("  (") +
                        QFile::decodeName(QByteArray::fromStdString(volume.name)) + QStringLiteral(")"),
                    mountPoint);
        }
        // The first item added to an empty combo box becomes current by itself. Back at -1, the
        // selection made after the blocker is gone is announced even when it is item 0.
        setCurrentIndex(-1);
    }
    if (m_list != nullptr) {
        selectHolding(m_list->directory());
    } else {
        setCurrentIndex(std::max(findData(selected), 0));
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
        // Keyed by mount point, not index, so it survives a re-read that reorders the volumes.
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
    if (const auto last = m_lastFolder.find(mountPoint);
        last != m_lastFolder.end() && carrytune::directoryExists(last->second.toStdString())) {
        folder = last->second;
    }
    m_list->setDirectory(folder);
}

void TDriveComboBox::selectHolding(const QByteArray& path) {
    const std::size_t index = carrytune::volumeHolding(m_volumes, bytes(path));
    setCurrentIndex(index < m_volumes.size() ? static_cast<int>(index) : -1);
}
