#!/usr/bin/env python3
"""Writes the small archives that installer.exe carries when the build is
given no runtime or setup archive of its own:
  vm.zip     a folder tree standing for a Java runtime (bin/, lib/)
  setup.zip  setup.jar, whose manifest names a setup version
Usage: make_default_archives.py VM_ZIP SETUP_ZIP
"""
import io
import sys
import zipfile

FIXED_TIME = (2024, 1, 1, 0, 0, 0)


def add(z, name, data=b"", method=zipfile.ZIP_DEFLATED):
    info = zipfile.ZipInfo(name, FIXED_TIME)
    info.compress_type = method
    info.external_attr = (0o40755 << 16) | 0x10 if name.endswith("/") else 0o100644 << 16
    z.writestr(info, data)


def main(vm_path, setup_path):
    with zipfile.ZipFile(vm_path, "w") as z:
        add(z, "bin/")
        add(z, "bin/README.txt", b"No Java runtime was given to this build.\r\n")
        add(z, "lib/")
        add(z, "lib/release", b'JAVA_VERSION="0"\r\n')
    jar = io.BytesIO()
    with zipfile.ZipFile(jar, "w") as j:
        add(j, "META-INF/")
        add(j, "META-INF/MANIFEST.MF", b"Manifest-Version: 1.0\r\nMain-Class: installer\r\n"
                                      b"Versione-setup-hr: 0.0.0\r\n\r\n")
    with zipfile.ZipFile(setup_path, "w") as z:
        add(z, "setup.jar", jar.getvalue(), zipfile.ZIP_STORED)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
