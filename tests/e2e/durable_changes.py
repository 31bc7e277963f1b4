"""Reads an strace record of a program (strace -f -y -e trace=%file,fsync,fdatasync,close,fchdir)
for the changes it made to folders (an unlink, rename or mkdir that worked) and for the syncs
that made them durable.

  STRACE_CALLS            the strace options that record what these functions read
  changes(trace)          every change, as Change(kind, path, folders, line, thread), in order
  unsynced_changes(trace, folders)
                          the changes in FOLDERS that no fsync of the folder holding them made
                          durable before the thread that made them changed that folder again,
                          or before the end of the record

A change counts as durable once an fsync of a descriptor open on its folder returns 0. Paths
are made absolute from the working folder: strace -y names it at every AT_FDCWD, and chdir and
fchdir change it. The record is of one program, whose threads share that working folder. A
thread goes on only once its change is synced; another thread's change in the same folder
meanwhile (two notes written at once) is no change of its own, and one sync covers both.
"""

import codecs
import os
import re
from collections import namedtuple

STRACE_CALLS = ["strace", "-f", "-qq", "-y", "-e", "trace=%file,fsync,fdatasync,close,fchdir"]

Change = namedtuple("Change", "kind path folders line thread")

_PID = re.compile(r"^(?:\[pid\s+)?(\d+)\]?\s+(.*)$")
_CALL = re.compile(r"^(\w+)\((.*)\)\s+=\s+(-?\d+|\?)(?:\s.*)?$")
_UNFINISHED = " <unfinished ...>"
_RESUMED = re.compile(r"^<\.\.\. (\w+) resumed>(.*)$")
_DESCRIPTOR = re.compile(r"^(?:AT_FDCWD|-?\d+)<(.*)>$")
_CWD = re.compile(r"AT_FDCWD<([^>]*)>")

# What each call changes: its kind, and where its names are, as (the folder descriptor's
# argument or None for the working folder, the name's argument).
_CHANGES = {
    "unlink": ("unlink", [(None, 0)]),
    "unlinkat": ("unlink", [(0, 1)]),
    "rmdir": ("unlink", [(None, 0)]),
    "rename": ("rename", [(None, 0), (None, 1)]),
    "renameat": ("rename", [(0, 1), (2, 3)]),
    "renameat2": ("rename", [(0, 1), (2, 3)]),
    "mkdir": ("mkdir", [(None, 0)]),
    "mkdirat": ("mkdir", [(0, 1)]),
}


def _arguments(text):
    """The top-level arguments of a call, split at the commas outside quotes and brackets."""
    parts, depth, quoted, escaped, start = [], 0, False, False, 0
    for i, c in enumerate(text):
        if quoted:
            if escaped:
                escaped = False
            elif c == "\\":
                escaped = True
            elif c == '"':
                quoted = False
        elif c == '"':
            quoted = True
        elif c in "([{<":
            depth += 1
        elif c in ")]}>":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
    parts.append(text[start:].strip())
    return parts


def _string(argument):
    """The bytes of a quoted strace string, as a str (undecodable bytes escaped as os does)."""
    raw = codecs.escape_decode(argument[1:-1].encode("latin-1", "backslashreplace"))[0]
    return os.fsdecode(raw)


def _calls(trace):
    """(name, arguments, result, line, thread) for every finished call of TRACE, with the
    halves of a call that another thread interrupted put together again."""
    pending = {}
    for line in trace.splitlines():
        found = _PID.match(line)
        pid, text = found.groups() if found else ("", line)
        if text.endswith(_UNFINISHED):
            pending[pid] = text[:-len(_UNFINISHED)]
            continue
        resumed = _RESUMED.match(text)
        if resumed:
            text = pending.pop(pid, resumed.group(1) + "(") + resumed.group(2)
            line = text
        call = _CALL.match(text)
        if call:
            name, arguments, result = call.groups()
            yield name, _arguments(arguments), result, line, pid


def _events(trace):
    """("change", Change) and ("sync", folder) in the order the program made them."""
    cwd = None

    def folder_of(descriptor):
        """Where a descriptor argument points; None when strace did not say."""
        if descriptor == "AT_FDCWD":
            return cwd
        found = _DESCRIPTOR.match(descriptor)
        return found.group(1) if found else None

    def absolute(base, path):
        return os.path.normpath(os.path.join(base or "/", path))

    for name, args, result, line, thread in _calls(trace):
        # Every AT_FDCWD that strace names says where the working folder is now.
        for seen in _CWD.findall(line):
            cwd = seen
        if result != "0":
            continue
        if name == "chdir":
            cwd = absolute(cwd, _string(args[0]))
        elif name == "fchdir":
            cwd = folder_of(args[0])
        elif name == "fsync":
            yield "sync", folder_of(args[0])
        elif name in _CHANGES:
            kind, paths = _CHANGES[name]
            names = [absolute(folder_of(args[d]) if d is not None else cwd, _string(args[n])) for d, n in paths]
            yield "change", Change(kind, names[-1], sorted({os.path.dirname(n) for n in names}), line, thread)


def changes(trace):
    """Every unlink, rename and mkdir in TRACE that worked, in order; a rename's path is the
    new name, its folders those of both names."""
    return [event for kind, event in _events(trace) if kind == "change"]


def unsynced_changes(trace, folders):
    """The changes in FOLDERS (paths) that were not made durable in time, as (line, reason):
    each needs an fsync of its folder after it and before the thread that made it changes that
    folder again, and before the record ends."""
    watched = {os.path.normpath(os.fspath(f)) for f in folders}
    waiting = {}  # (folder, thread) -> the change there that no sync has covered yet
    found = []
    for kind, event in _events(trace):
        if kind == "sync":
            for key in [key for key in waiting if key[0] == event]:
                del waiting[key]
            continue
        # .pinlets/ in the notes folder is the old place of the program's own records and
        # lock, which keep their own order; only the notes and their folders are checked.
        if ".pinlets" in event.path.split(os.sep):
            continue
        for folder in event.folders:
            if folder not in watched:
                continue
            if (folder, event.thread) in waiting:
                found.append((waiting[folder, event.thread].line, f"not synced before the next change in {folder}"))
            waiting[folder, event.thread] = event
    for (folder, _), event in waiting.items():
        found.append((event.line, f"not synced in {folder} before the program ended"))
    return found
