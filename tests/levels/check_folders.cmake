# Runs vesk-levels over copies of the level folder, each spoiled in one way,
# and holds its exit status and messages against what each case expects.
#
#   cmake -DTOOL=vesk-levels -DLEVELS=levels/ -DWORK=scratch/ -P check_folders.cmake

# name | file to change | text to replace ("APPEND" adds the replacement as a last line) | replacement |
# verb | expected exit status | expected stderr, a regular expression (@FILE@ the changed file, @LINE@ the changed line)
set(CASES
    "sound|||-|check|0|^$"
    "malformed integer|PnlLev5.yaml|APPEND|  - {class: TVeskWall, name: BadWall1, rect: [1, 2, 3, x]}|check|1|^@FILE@:@LINE@: BadWall1: 'x' is no 32-bit integer\n$"
    "unknown handler|Form1.yaml|OnCreate: FormCreate,|OnCreate: FormCreated,|check|1|^@FILE@:4: Form1: unknown handler 'FormCreated' for OnCreate\n$"
    "name used twice|PnlStart.yaml|APPEND|  - {class: TVeskWall, name: VeskWall1, rect: [0, 0, 1, 1]}|check|1|^@FILE@:@LINE@: VeskWall1: the name 'VeskWall1' is used twice\n$"
    "unknown parent|PnlLev3.yaml|APPEND|  - {class: TLabel, name: Stray1, parent: Nobody}|check|1|^@FILE@:@LINE@: Stray1: parent 'Nobody' is no box described earlier here\n$"
    "panel that is a plain value|PnlLev5.yaml|panel: {name: PnlLev5,|panel: PnlLev5 #|check|1|^@FILE@:[0-9]+: PnlLev5: the file needs a 'panel:' entry that is a map {...}\n$"
    "field without its object|PnlStart.yaml|name: Vesk,|name: Vesk9,|check|1|^@DIR@/Form1.yaml: Vesk: the window has a field Vesk \\(TVesk\\) that names no object of the description\n$"
    "bad level stops the compile|PnlLev5.yaml|APPEND|  - {class: TVeskWall, name: BadWall1, Tag: \"20\\0junk\"}|compile|1|^@FILE@:@LINE@: BadWall1: '20\\\\x00junk' is no 32-bit integer\n$"
    "sound folder compiles|||-|compile|0|^$")

cmake_policy(SET CMP0007 NEW)

# The fields of one case, split at "|" by hand: a list would also split
# inside the brackets of the level lines.
function(split_case text)
  set(names name file find replacement verb expected_status expected_error)
  foreach(field IN LISTS names)
    string(FIND "${text}" "|" at)
    if(at EQUAL -1)
      set(${field} "${text}" PARENT_SCOPE)
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${at} value)
      set(${field} "${value}" PARENT_SCOPE)
      math(EXPR at "${at} + 1")
      string(SUBSTRING "${text}" ${at} -1 text)
    endif()
  endforeach()
endfunction()

set(failures 0)
set(index 0)
list(LENGTH CASES count)
math(EXPR last "${count} - 1")
foreach(position RANGE ${last})
  list(GET CASES ${position} case)
  split_case("${case}")
  math(EXPR index "${index} + 1")
  set(dir ${WORK}/case${index})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(GLOB yaml ${LEVELS}/*.yaml)
  file(COPY ${yaml} DESTINATION ${dir})
  set(line 0)
  if(file)
    file(READ ${dir}/${file} text)
    if(find STREQUAL "APPEND")
      string(APPEND text "${replacement}\n")
      file(STRINGS ${dir}/${file} lines)
      list(LENGTH lines line)
      math(EXPR line "${line} + 1")
    else()
      string(FIND "${text}" "${find}" at)
      if(at EQUAL -1)
        message(SEND_ERROR "${name}: '${find}' is not in ${file}")
      endif()
      string(REPLACE "${find}" "${replacement}" text "${text}")
    endif()
    file(WRITE ${dir}/${file} "${text}")
  endif()
  if(verb STREQUAL "compile")
    execute_process(COMMAND ${TOOL} compile ${dir} ${LEVELS}/pictures ${dir}/Compiled.cpp RESULT_VARIABLE status
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  else()
    execute_process(COMMAND ${TOOL} check ${dir} ${LEVELS}/pictures RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
  endif()
  string(REPLACE "@FILE@" "${dir}/${file}" expected_error "${expected_error}")
  string(REPLACE "@DIR@" "${dir}" expected_error "${expected_error}")
  string(REPLACE "@LINE@" "${line}" expected_error "${expected_error}")
  set(ok TRUE)
  if(NOT status STREQUAL expected_status)
    set(ok FALSE)
  endif()
  if(NOT err MATCHES "${expected_error}")
    set(ok FALSE)
  endif()
  # What each verb leaves behind: a report, or the records only when sound.
  if(verb STREQUAL "check" AND status EQUAL 0 AND NOT out MATCHES "PnlBlueWorld: 176 objects on the panel\n")
    set(ok FALSE)
  endif()
  if(verb STREQUAL "compile")
    if(status EQUAL 0)
      file(READ ${dir}/Compiled.cpp code)
      if(NOT code MATCHES "CompiledDescriptionBytes\\(\\)")
        set(ok FALSE)
      endif()
    elseif(EXISTS ${dir}/Compiled.cpp)
      set(ok FALSE)
    endif()
  endif()
  if(NOT ok)
    math(EXPR failures "${failures} + 1")
    message("FAILED: ${name}: exit ${status} (expected ${expected_status})\n  stderr: ${err}  expected: ${expected_error}\n  stdout: ${out}")
  endif()
endforeach()

# Without a folder, or with a verb it does not know, the tool says how to use it.
execute_process(COMMAND ${TOOL} check ${WORK}/no-such-folder RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err MATCHES "is no folder")
  math(EXPR failures "${failures} + 1")
  message("FAILED: missing folder: exit ${status}: ${err}")
endif()
execute_process(COMMAND ${TOOL} verify ${LEVELS} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "usage:")
  math(EXPR failures "${failures} + 1")
  message("FAILED: unknown verb: exit ${status}: ${err}")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
