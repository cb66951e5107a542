#!/usr/bin/python3
"""A FUSE mirror of one folder whose files keep only their first bytes, to stand in for a fake-capacity stick.

Usage: fakestickfs.py BACKING_FOLDER MOUNT_POINT KEPT_BYTES [zeros|wrap]

A "64 GB" stick that stores 8 GB keeps file names and sizes while the data past its real capacity is gone.
Here every file of BACKING_FOLDER (an image file, which a loop device then serves as the stick) behaves so:
below KEPT_BYTES, reads and writes reach the backing file as they are; past it, with zeros (the default),
writes are taken and lost and reads answer zeros; with wrap, they land at the offset modulo KEPT_BYTES, as on
sticks whose controller ignores the address's high bits, so a write past the end overwrites what is at the
start and a read past it answers that. The files' sizes stay what they are in BACKING_FOLDER.

The folder is mounted with direct_io: the kernel keeps no cache of its files, so every read a loop device
makes of the image reaches this process.
"""
import os
import sys
import threading

from fusepy import FUSE

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from mirrorfs import Mirror  # noqa: E402  (bench/mirrorfs.py)


class FakeCapacity(Mirror):
    def __init__(self, backing, kept, wrap):
        super().__init__(backing)
        self.kept = kept
        self.wrap = wrap
        self.growing = threading.Lock()

    def pieces(self, offset, size):
        # The request cut where it crosses KEPT_BYTES (and, wrapped, each multiple of it): for each piece, its
        # start in the request, its length and where it lives in the backing file (None: nowhere).
        position, end = offset, offset + size
        while position < end:
            if position < self.kept:
                length, at = min(end, self.kept) - position, position
            elif self.wrap:
                at = position % self.kept
                length = min(end - position, self.kept - at)
            else:
                length, at = end - position, None
            yield position - offset, length, at
            position += length

    def open(self, path, flags):
        # The backing file is opened for reading and writing whatever was asked: a read-only request still
        # needs no more, and O_DIRECT (the loop device's) is the kernel's business, not the backing file's.
        return os.open(self.real(path), os.O_RDWR)

    def read(self, path, size, offset, fh):
        size = max(0, min(size, os.fstat(fh).st_size - offset))
        data = bytearray(size)
        for start, length, at in self.pieces(offset, size):
            if at is not None:
                got = os.pread(fh, length, at)
                data[start:start + len(got)] = got
        return bytes(data)

    def write(self, path, data, offset, fh):
        view = memoryview(data)
        for start, length, at in self.pieces(offset, len(data)):
            done = 0
            while at is not None and done < length:
                done += os.pwrite(fh, view[start + done:start + length], at + done)
        # A write past the end still makes the file as long as the stick claims it is; requests are served on
        # several threads, and one must not shorten what another has just lengthened.
        with self.growing:
            if offset + len(data) > os.fstat(fh).st_size:
                os.ftruncate(fh, offset + len(data))
        return len(data)


if __name__ == '__main__':
    if len(sys.argv) not in (4, 5) or sys.argv[4:] not in ([], ['zeros'], ['wrap']):
        sys.exit(__doc__)
    backing, mount_point, kept = sys.argv[1:4]
    if int(kept) <= 0:
        sys.exit('fakestickfs.py: KEPT_BYTES must be more than 0')
    FUSE(FakeCapacity(backing, int(kept), sys.argv[4:] == ['wrap']), mount_point, foreground=True,
         nothreads=False, direct_io=True, big_writes=True, max_write=128 * 1024)
