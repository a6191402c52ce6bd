"""Writes the page as a zip for web hosts: ZIP DATE PAGE_DIR NAME..., the named files of PAGE_DIR at the
zip's root, dated DATE (YYYY-MM-DD) and readable by all whatever the umask they were built under, in
the order of their names, so every build of one commit gives the same bytes."""
import os
import sys
import zipfile

archive, date, page = sys.argv[1], sys.argv[2], sys.argv[3]
moment = tuple(int(part) for part in date.split('-')) + (0, 0, 0)
with zipfile.ZipFile(archive + '.part', 'w') as zipped:
    for name in sorted(sys.argv[4:]):
        entry = zipfile.ZipInfo(name, moment)
        entry.external_attr = 0o100644 << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(os.path.join(page, name), 'rb') as file:
            zipped.writestr(entry, file.read(), compresslevel=9)
os.replace(archive + '.part', archive)
