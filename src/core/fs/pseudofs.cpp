/*
 * Tells pseudo file systems from real storage by comparing the statfs type number with a fixed
 * table. The descriptor check asks the system for the type and leaves the decision to the type
 * check.
 */
#include "fs/pseudofs.h"

#include "fs/syscalls.h"

#include <linux/magic.h>

namespace carrytune {
namespace {

// Of linux/magic.h, and configfs, mqueue and fusectl, which it leaves out.
constexpr decltype(statfs::f_type) pseudoTypes[] = {
    PROC_SUPER_MAGIC,
    SYSFS_MAGIC,
    DEBUGFS_MAGIC,
    TRACEFS_MAGIC,
    SECURITYFS_MAGIC,
    SELINUX_MAGIC,
    SMACK_MAGIC,
    CGROUP_SUPER_MAGIC,
    CGROUP2_SUPER_MAGIC,
    DEVPTS_SUPER_MAGIC,
    BPF_FS_MAGIC,
    PSTOREFS_MAGIC,
    EFIVARFS_MAGIC,
    BINFMTFS_MAGIC,
    NSFS_MAGIC,
    PIPEFS_MAGIC,
    SOCKFS_MAGIC,
    ANON_INODE_FS_MAGIC,
    OPENPROM_SUPER_MAGIC,
    USBDEVICE_SUPER_MAGIC,
    BDEVFS_MAGIC,
    DMA_BUF_MAGIC,
    DEVMEM_MAGIC,
    SECRETMEM_MAGIC,
    HUGETLBFS_MAGIC,
    0x62656570 /* configfs */,
    0x19800202 /* mqueue */,
    0x65735543 /* fusectl */,
};

} // namespace

// A type missing from the table counts as storage, so a further pseudo file system has to be added
// there to be recognised.
bool isPseudoFileSystem(decltype(statfs::f_type) type) {
    for (const auto pseudo : pseudoTypes) {
        if (type == pseudo) {
            return true;
        }
    }
    return false;
}

bool onPseudoFileSystem(int fd) {
    struct statfs st {};
    // The order matters: f_type is looked at only once fstatfs has succeeded and filled it in.
    return sys::fstatfs(fd, &st) == 0 && isPseudoFileSystem(st.f_type);
}

} // namespace carrytune
