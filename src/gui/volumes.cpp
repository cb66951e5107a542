/*
 * Copies what Qt reports for each mounted volume into mount entries, encoding its QString path and
 * label to bytes, and returns what carrytune::pickVolumes keeps.
 */
#include "volumes.h"

#include <QFile>
#include <QStorageInfo>

std::vector<carrytune::Volume> systemVolumes() {
    std::vector<carrytune::MountEntry> mounts;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        mounts.push_back({QFile::encodeName(volume.rootPath()).toStdString(), volume.device().toStdString(),
                          volume.fileSystemType().toStdString(),
                          QFile::encodeName(volume.name()).toStdString()});
    }
    return carrytune::pickVolumes(mounts);
}
