# Prints what a package version file answers to a find_package() request
# for PACKAGE_FIND_VERSION: "VERSION exact", "VERSION compatible" or
# "VERSION unsuitable".
#   cmake -DPACKAGE_FIND_VERSION=1.0.0 -DVN_FILE=...ConfigVersion.cmake -P print_package_version.cmake
string(REPLACE "." ";" vn_parts "${PACKAGE_FIND_VERSION}")
list(GET vn_parts 0 PACKAGE_FIND_VERSION_MAJOR)
list(GET vn_parts 1 PACKAGE_FIND_VERSION_MINOR)
list(GET vn_parts 2 PACKAGE_FIND_VERSION_PATCH)
set(PACKAGE_FIND_VERSION_COUNT 3)
include(${VN_FILE})
if(PACKAGE_VERSION_EXACT)
  set(vn_answer exact)
elseif(PACKAGE_VERSION_COMPATIBLE)
  set(vn_answer compatible)
else()
  set(vn_answer unsuitable)
endif()
message("${PACKAGE_VERSION} ${vn_answer}")
