# The program's version, in one place: the project, the package, `--version` and
# "О программе" all take it from here (core/appversion.h is generated from it).
set(TIRVOL_VERSION 0.1.0)
# The day of this version, for the manual pages and the AppStream release entry.
set(TIRVOL_RELEASE_DATE 2026-12-22)
