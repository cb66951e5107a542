#!/usr/bin/python3
"""A FUSE file system that does not answer statfs: each call sleeps SECONDS before it answers, as a stale
network share or a hung FUSE helper does. Everything else answers at once: an empty root folder.

Usage: sleepystatfs.py MOUNT_POINT SECONDS LOG

Each statfs writes "asked" to LOG when it starts and "answered" when it ends.
"""
import errno
import os
import stat
import sys
import time

from fusepy import FUSE, FuseOSError, Operations


class SleepyStatfs(Operations):
    def __init__(self, seconds, log):
        self.seconds = seconds
        self.log = log

    def note(self, what):
        with open(self.log, 'a') as log:
            log.write(what + '\n')

    def getattr(self, path, fh=None):
        if path != '/':
            raise FuseOSError(errno.ENOENT)
        now = time.time()
        return {'st_mode': stat.S_IFDIR | 0o755, 'st_nlink': 2, 'st_atime': now, 'st_mtime': now,
                'st_ctime': now}

    def readdir(self, path, fh):
        return ['.', '..']

    def statfs(self, path):
        self.note('asked')
        time.sleep(self.seconds)
        self.note('answered')
        return {'f_bsize': 4096, 'f_frsize': 4096, 'f_blocks': 1000, 'f_bfree': 500, 'f_bavail': 500,
                'f_files': 100, 'f_ffree': 50, 'f_favail': 50, 'f_flag': 0, 'f_namemax': 255}


if __name__ == '__main__':
    mount_point, seconds, log = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    FUSE(SleepyStatfs(seconds, log), mount_point, foreground=True, nothreads=False, fsname='sleepy')
