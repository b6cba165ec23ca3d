# The version has one home: the VNSEARCH_VERSION_* macros of the public
# header, which a caller's code sees. This file, included before project(),
# reads them into VN_VERSION ("MAJOR.MINOR.PATCH") so that project() and
# everything that follows it (the CMake package, vnsearch.pc, the SONAME)
# take the header's numbers. A header whose macros are missing or whose
# string is not the three numbers stops the configure step.
set(vn_version_header ${CMAKE_CURRENT_LIST_DIR}/../include/velnar/vnsearch.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vn_version_header})
file(STRINGS ${vn_version_header} vn_version_lines REGEX "^#define VNSEARCH_VERSION_")
foreach(line IN LISTS vn_version_lines)
  if(line MATCHES "^#define VNSEARCH_VERSION_(MAJOR|MINOR|PATCH) +([0-9]+)$")
    set(vn_version_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  elseif(line MATCHES "^#define VNSEARCH_VERSION_STRING +\"([^\"]*)\"$")
    set(vn_version_STRING ${CMAKE_MATCH_1})
  endif()
endforeach()
foreach(part MAJOR MINOR PATCH)
  if(NOT DEFINED vn_version_${part})
    message(FATAL_ERROR "include/velnar/vnsearch.h: no line "
                        "\"#define VNSEARCH_VERSION_${part} N\"")
  endif()
endforeach()
set(VN_VERSION ${vn_version_MAJOR}.${vn_version_MINOR}.${vn_version_PATCH})
if(NOT vn_version_STRING STREQUAL VN_VERSION)
  message(FATAL_ERROR "include/velnar/vnsearch.h: VNSEARCH_VERSION_STRING is "
                      "\"${vn_version_STRING}\"; it must be \"${VN_VERSION}\", "
                      "the three numbers above it")
endif()
