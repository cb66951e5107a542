#pragma once
// The volumes of this system now that a user would pick a destination from: Qt's list of mounted volumes
// (mount points, devices, types and labels), narrowed by carrytune::pickVolumes. Mount points are bytes, as
// the file system holds them. Never empty: "/" is always there.

#include "fs/mounts.h"

#include <vector>

std::vector<carrytune::Volume> systemVolumes();
