# Built-in resources: files compiled into the program and found at run time by id
# (platform/res/Resources.h; common/RawResource.h for LoadRawResource).
#
#   zorvik_resources(<target> [SCRAMBLE] [BASE_DIR <dir>]
#                    [FILES [<alias>=]<file>...] [DIRECTORY <folder>...])
#
# Makes the library <target>; link it like any other library (e.g. in
# zorvik_library(codec DEPS ... codec_resources)); every program that links it,
# also through other libraries, gets the resources.
#   FILES      files relative to BASE_DIR (default: resources/ of the project). The id of
#              a file is that relative path; "219=codec/servercfg.xml" adds the id "219".
#   DIRECTORY  every file below the folder (relative to BASE_DIR), each with its path as id;
#              list them at run time with platform::res::ListResources("<folder>/").
#   SCRAMBLE   store the bytes scrambled; LoadRawResource(id, len, true) and
#              platform::res::LoadResource give them back plain.
# Examples:
#   zorvik_resources(codec_resources SCRAMBLE FILES 219=codec/servercfg.xml 220=codec/sheets.csv)
#   zorvik_resources(dialog_resources DIRECTORY dialogs)
function(zorvik_resources target)
  cmake_parse_arguments(A "SCRAMBLE" "BASE_DIR" "FILES;DIRECTORY" ${ARGN})
  if(NOT A_BASE_DIR)
    set(A_BASE_DIR ${PROJECT_SOURCE_DIR}/resources)
  endif()
  set(scramble 0)
  if(A_SCRAMBLE)
    set(scramble 1)
  endif()

  set(entries ${A_FILES})
  foreach(dir ${A_DIRECTORY})
    file(GLOB_RECURSE found LIST_DIRECTORIES false CONFIGURE_DEPENDS RELATIVE ${A_BASE_DIR} ${A_BASE_DIR}/${dir}/*)
    list(SORT found)
    list(APPEND entries ${found})
  endforeach()
  if(NOT entries)
    message(FATAL_ERROR "zorvik_resources(${target}): no files")
  endif()

  set(outdir ${CMAKE_CURRENT_BINARY_DIR}/${target}_res)
  set(sources "")
  foreach(entry ${entries})
    set(ids "")
    if(entry MATCHES "^([^=]+)=(.+)$")
      set(file ${CMAKE_MATCH_2})
      list(APPEND ids ${file} ${CMAKE_MATCH_1})
    else()
      set(file ${entry})
      list(APPEND ids ${file})
    endif()
    if(NOT EXISTS ${A_BASE_DIR}/${file})
      message(FATAL_ERROR "zorvik_resources(${target}): ${A_BASE_DIR}/${file} does not exist")
    endif()
    string(MAKE_C_IDENTIFIER ${file} stem)
    set(out ${outdir}/${stem}.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
      COMMAND zorvik_resgen ${A_BASE_DIR}/${file} ${out} ${scramble} ${ids}
      DEPENDS zorvik_resgen ${A_BASE_DIR}/${file}
      COMMENT "Embedding resource ${file}"
      VERBATIM)
    list(APPEND sources ${out})
  endforeach()

  # An object library: its registrations must reach the link even though no code names them.
  add_library(${target}_objects OBJECT ${sources})
  target_include_directories(${target}_objects PRIVATE ${PROJECT_SOURCE_DIR})
  # Each file is a small array and one call: compiled 32 to a batch, not one compiler run each.
  zorvik_unity(${target}_objects ROOT ${PROJECT_BINARY_DIR} BATCH 32)
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE platform_res $<TARGET_OBJECTS:${target}_objects>)
  add_dependencies(${target} ${target}_objects)
endfunction()
