#pragma once
// The system's mounts, read from /proc/self/mountinfo without touching any mounted file system, so that a
// mount that does not answer (a stale network share, a hung FUSE helper) costs nothing here. Labels come
// from /dev/disk/by-label, where the system keeps them (empty where it has none). A table that can't be read
// gives no mounts.

#include "fs/mounts.h"

#include <string>
#include <string_view>
#include <vector>

namespace carrytune {

// The mounts in mount order, from the file mountinfo (default /proc/self/mountinfo).
std::vector<MountEntry> readMountTable(const std::string& mountinfo = "/proc/self/mountinfo");

// The mounts of one mountinfo text: its lines' mount points (field 5), file system types and sources (after
// the " - "), octal escapes ("\040" for a space) decoded. Lines it can't read are left out.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// True when some mount in mounts has path as its mount point.
bool isMountPoint(const std::vector<MountEntry>& mounts, std::string_view path);

} // namespace carrytune
