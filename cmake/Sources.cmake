# Source lists are globbed per folder so that adding a file needs no edit of a
# shared list; CONFIGURE_DEPENDS re-runs the glob when files appear or vanish.
function(tapband_glob_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Compiles the files of each folder of a target as one unit (CMake's unity
# build, grouped by folder): headers are read once a folder instead of once a
# file. Files of one folder then share their anonymous namespace, so their
# helpers need distinct names. The sanitizer and fuzz builds use it; the dev
# build keeps one unit a file, so a file that misses an include still fails
# there.
function(tapband_unity_by_folder target prefix)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  foreach(f IN LISTS ARGN)
    get_filename_component(d ${f} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${d})
    string(MAKE_C_IDENTIFIER "${prefix}_${rel}" group)
    set_source_files_properties(${f} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
  endforeach()
endfunction()
