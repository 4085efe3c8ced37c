"""Shared by the test stand-in servers: end when the test that reads our first line is gone.

A test that fails between starting a stand-in and killing it leaves the stand-in running, and
the stand-in still holds the test's stderr, which is ctest's pipe: ctest would wait for it.
Polling stdout (the test's popen pipe) reports an error once its reader has closed.
"""
import os
import select
import sys
import threading


def end_with_reader():
    """Exit the process as soon as nobody reads stdout any more (only when stdout is a pipe)."""
    fd = sys.stdout.fileno()

    def watch():
        poller = select.poll()
        poller.register(fd, 0)  # errors and hang-ups are always reported
        while True:
            for _, event in poller.poll():
                if event & (select.POLLERR | select.POLLHUP | select.POLLNVAL):
                    os._exit(0)

    threading.Thread(target=watch, daemon=True).start()
