"""A FUSE mirror of one folder, the part the stand-in sticks share (slowstick/throttlefs.py,
fakestick/fakestickfs.py): each serves an image file that a loop device then attaches, so only what that
needs is served. Subclasses change how data is read and written."""
import os

from fusepy import Operations


class Mirror(Operations):
    def __init__(self, backing):
        self.backing = backing

    def real(self, path):
        return os.path.join(self.backing, path.lstrip('/'))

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

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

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
        os.fdatasync(fh)
        return 0

    def release(self, path, fh):
        os.close(fh)
        return 0
