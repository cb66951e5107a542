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

from fusepy import FUSE

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from mirrorfs import Mirror  # noqa: E402  (bench/mirrorfs.py)


class PacedWrites(Mirror):
    def __init__(self, backing, rate):
        super().__init__(backing)
        self.seconds_per_byte = 1.0 / float(rate)
        self.lock = threading.Lock()
        self.device_free_at = time.monotonic()

    def pace(self, size):
        # Writes queue up behind each other as on one device: each ends size/rate after the previous one.
        with self.lock:
            start = max(time.monotonic(), self.device_free_at)
            self.device_free_at = start + size * self.seconds_per_byte
            done_at = self.device_free_at
        delay = done_at - time.monotonic()
        if delay > 0:
            time.sleep(delay)

    def open(self, path, flags):
        return os.open(self.real(path), flags & ~os.O_APPEND)

    def write(self, path, data, offset, fh):
        self.pace(len(data))
        return os.pwrite(fh, data, offset)

    def fsync(self, path, datasync, fh):
        # Every write was paced already; the backing file's own flush is not part of the stick's speed.
        return 0


if __name__ == '__main__':
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    backing, mount_point, rate = sys.argv[1:]
    FUSE(PacedWrites(backing, rate), mount_point, foreground=True, nothreads=False, big_writes=True,
         max_write=128 * 1024)
