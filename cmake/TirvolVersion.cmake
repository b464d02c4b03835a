# The program's version, in one place: the project, the package, `--version` and
# "О программе" all take it from here (core/appversion.h is generated from it).
set(TIRVOL_VERSION 0.1.0)
