# Finds what the PyQt6 bindings are built with: SIP's sip-build, qmake (which PyQt-builder
# asks about Qt), and the Python that sip-build runs with, with PyQt6, its .sip files and
# its headers. Sets YEARCAL_PYTHON_FOUND, and with it YEARCAL_PYTHON_EXECUTABLE,
# YEARCAL_PYQT6_SIP_DIR and YEARCAL_PYTHON_INSTALL_DIR (relative to the install prefix).
set(YEARCAL_PYTHON_FOUND FALSE)
find_program(YEARCAL_SIP_BUILD sip-build)
find_program(YEARCAL_QMAKE NAMES qmake6 qmake HINTS ${Qt6_DIR}/../../../bin)
if(YEARCAL_SIP_BUILD AND YEARCAL_QMAKE)
    # PyQt6 belongs to the system's Python, which sip-build runs with: a Python earlier on
    # PATH (a virtual environment, pyenv) may not have it.
    file(STRINGS ${YEARCAL_SIP_BUILD} yearcal_sip_shebang LIMIT_COUNT 1 REGEX "^#!")
    string(REGEX REPLACE "^#![ ]*([^ ]+).*" "\\1" yearcal_sip_python "${yearcal_sip_shebang}")
    # "#!/usr/bin/env python3" names the interpreter in its second word.
    if(yearcal_sip_python MATCHES "/env$")
        string(REGEX REPLACE "^#![ ]*[^ ]+[ ]+([^ ]+).*" "\\1" yearcal_sip_python
            "${yearcal_sip_shebang}")
    endif()
    find_program(YEARCAL_PYTHON_EXECUTABLE NAMES ${yearcal_sip_python} python3)
    execute_process(
        COMMAND ${YEARCAL_PYTHON_EXECUTABLE} -c [[
import os, sysconfig, PyQt6, PyQt6.sip, PyQt6.QtWidgets, pyqtbuild
sip_dir = os.path.join(os.path.dirname(PyQt6.__file__), "bindings")
assert os.path.isfile(os.path.join(sip_dir, "QtWidgets", "QtWidgetsmod.sip"))
# Debian's own scheme names lib/python3/dist-packages; elsewhere the usual one.
scheme = "deb_system" if "deb_system" in sysconfig.get_scheme_names() else "posix_prefix"
site = sysconfig.get_path("platlib", scheme, vars={"base": "/", "platbase": "/"})
print(sip_dir, os.path.relpath(site, "/"), sysconfig.get_paths()["include"], sep=";", end="")
]]
        RESULT_VARIABLE yearcal_python_result OUTPUT_VARIABLE yearcal_python_paths
        ERROR_QUIET)
    if(yearcal_python_result EQUAL 0)
        list(GET yearcal_python_paths 0 YEARCAL_PYQT6_SIP_DIR)
        list(GET yearcal_python_paths 1 YEARCAL_PYTHON_INSTALL_DIR)
        list(GET yearcal_python_paths 2 YEARCAL_PYTHON_HEADERS)
        if(EXISTS ${YEARCAL_PYTHON_HEADERS}/Python.h)
            set(YEARCAL_PYTHON_FOUND TRUE)
        endif()
    endif()
endif()
