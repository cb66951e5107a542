#!/usr/bin/python3
"""A FUSE mirror of one folder whose writes are paced to a fixed rate, to stand in for a slow USB stick.

Usage: throttlefs.py BACKING_FOLDER MOUNT_POINT BYTES_PER_SECOND

Only what a loop device over an image file needs is served: the image is created, sized, read and written
through here. Each write waits until the writes before it, at BYTES_PER_SECOND, would have reached the
device; reads are not paced. The kernel's writeback to a file system on that loop device then drains at
the stick's speed, which is what makes the page cache fill up and a final flush take long.
"""
import os
import sys
import threading
import time

from fusepy import FUSE, Operations


class PacedWrites(Operations):
    def __init__(self, backing, rate):
        self.backing = backing
        self.seconds_per_byte = 1.0 / float(rate)
        self.lock = threading.Lock()
        self.device_free_at = time.monotonic()

    def real(self, path):
        return os.path.join(self.backing, path.lstrip('/'))

    def pace(self, size):
        # Writes queue up behind each other as on one device: each ends size/rate after the previous one.
        with self.lock:
            start = max(time.monotonic(), self.device_free_at)
            self.device_free_at = start + size * self.seconds_per_byte
            done_at = self.device_free_at
        delay = done_at - time.monotonic()
        if delay > 0:
            time.sleep(delay)

    def getattr(self, path, fh=None):
        st = os.lstat(self.real(path))
        keys = ('st_mode', 'st_nlink', 'st_uid', 'st_gid', 'st_size', 'st_blocks', 'st_atime', 'st_mtime',
                'st_ctime')
        return {key: getattr(st, key) for key in keys}

    def readdir(self, path, fh):
        return ['.', '..', *os.listdir(self.real(path))]

    def statfs(self, path):
        st = os.statvfs(self.real(path))
        keys = ('f_bsize', 'f_frsize', 'f_blocks', 'f_bfree', 'f_bavail', 'f_files', 'f_ffree', 'f_favail',
                'f_flag', 'f_namemax')
        return {key: getattr(st, key) for key in keys}

    def create(self, path, mode, fi=None):
        return os.open(self.real(path), os.O_RDWR | os.O_CREAT | os.O_TRUNC, mode)

    def open(self, path, flags):
        return os.open(self.real(path), flags & ~os.O_APPEND)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        self.pace(len(data))
        return os.pwrite(fh, data, offset)

    def truncate(self, path, length, fh=None):
        if fh is not None:
            os.ftruncate(fh, length)
        else:
            os.truncate(self.real(path), length)

    def unlink(self, path):
        os.unlink(self.real(path))

    def utimens(self, path, times=None):
        os.utime(self.real(path), times)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        # Every write was paced already; the backing file's own flush is not part of the stick's speed.
        return 0

    def release(self, path, fh):
        os.close(fh)
        return 0


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    backing, mount_point, rate = sys.argv[1:]
    FUSE(PacedWrites(backing, rate), mount_point, foreground=True, nothreads=False, big_writes=True,
         max_write=128 * 1024)
