# vesk-levels over copies of the level folder where a path is no plain
# file: each must be named for what it is, with exit status 1 and one line.
# A byte-order mark at the start of a file is no part of its text, and an
# error quotes at most 60 bytes of a long word.
#
#   cmake -DTOOL=vesk-levels -DLEVELS=levels/ -DWORK=scratch/ -P check_paths.cmake

# name | how the copy is spoiled | expected status | expected stderr (a regular expression, @DIR@ the copy)
set(CASES
    "yaml linking to itself|self-link|1|^vesk-levels: @DIR@/Loop.yaml is a loop of symbolic links\n$"
    "folder named .yaml|folder|1|^vesk-levels: @DIR@/Folder.yaml is a folder, not a file\n$"
    "FIFO named .yaml|fifo|1|^vesk-levels: @DIR@/Pipe.yaml is a FIFO, not a file\n$"
    "picture linking to itself|picture-link|1|^vesk-levels: @DIR@/pictures/PicLoop.bmp is a loop of symbolic links\n$"
    "pictures folder linking to itself|pictures-link|1|^vesk-levels: the pictures' folder @DIR@/pictures is a loop of symbolic links\n$"
    "yaml that fails to read|unreadable|1|^vesk-levels: cannot read @DIR@/Mem.yaml: a read error\n$"
    "yaml linking to nothing|dangling|1|^vesk-levels: @DIR@/Gone.yaml is a dangling symbolic link\n$"
    "picture that fails to read|picture-unreadable|1|^vesk-levels: cannot read @DIR@/pictures/PicMem.bmp: a read error\n$"
    "picture without permission|picture-denied|1|^vesk-levels: cannot read @DIR@/pictures/[^ ]+\\.bmp: Permission denied\n$"
    "byte-order mark before panel|bom|0|^$"
    "a number of 100000 digits|long-number|1|^@DIR@/PnlLev5.yaml:67: BadWall1: '99999999999999999999999999999999999999999999999999999999999\\.\\.\\. is no 32-bit integer\n$")

execute_process(COMMAND id -u OUTPUT_VARIABLE user_id OUTPUT_STRIP_TRAILING_WHITESPACE)
set(failures 0)
set(index 0)
foreach(case IN LISTS CASES)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 spoil)
  list(GET fields 2 expected_status)
  list(GET fields 3 expected_error)
  math(EXPR index "${index} + 1")
  set(dir ${WORK}/paths${index})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(GLOB yaml ${LEVELS}/*.yaml)
  file(COPY ${yaml} ${LEVELS}/pictures DESTINATION ${dir})
  if(spoil STREQUAL "self-link")
    file(CREATE_LINK Loop.yaml ${dir}/Loop.yaml SYMBOLIC)
  elseif(spoil STREQUAL "folder")
    file(MAKE_DIRECTORY ${dir}/Folder.yaml)
  elseif(spoil STREQUAL "fifo")
    execute_process(COMMAND mkfifo ${dir}/Pipe.yaml COMMAND_ERROR_IS_FATAL ANY)
  elseif(spoil STREQUAL "picture-link")
    file(CREATE_LINK PicLoop.bmp ${dir}/pictures/PicLoop.bmp SYMBOLIC)
  elseif(spoil STREQUAL "pictures-link")
    file(REMOVE_RECURSE ${dir}/pictures)
    file(CREATE_LINK pictures ${dir}/pictures SYMBOLIC)
  elseif(spoil STREQUAL "unreadable")
    # A plain file to every question, whose first read fails (EIO).
    file(CREATE_LINK /proc/self/mem ${dir}/Mem.yaml SYMBOLIC)
  elseif(spoil STREQUAL "dangling")
    file(CREATE_LINK Nowhere.yaml ${dir}/Gone.yaml SYMBOLIC)
  elseif(spoil STREQUAL "picture-unreadable")
    file(CREATE_LINK /proc/self/mem ${dir}/pictures/PicMem.bmp SYMBOLIC)
  elseif(spoil STREQUAL "picture-denied")
    file(GLOB pictures ${dir}/pictures/*.bmp)
    list(GET pictures 0 picture)
    file(CHMOD ${picture} PERMISSIONS OWNER_WRITE)
  elseif(spoil STREQUAL "long-number")
    # The error quotes a little of it, not all.
    string(REPEAT 9 100000 digits)
    file(APPEND ${dir}/PnlLev5.yaml "  - {class: TVeskWall, name: BadWall1, rect: [1, 2, 3, ${digits}]}\n")
  elseif(spoil STREQUAL "bom")
    file(READ ${dir}/PnlLev5.yaml text)
    string(FIND "${text}" "panel:" at)
    string(SUBSTRING "${text}" ${at} -1 text)
    string(ASCII 239 187 191 bom)
    file(WRITE ${dir}/PnlLev5.yaml "${bom}${text}")
  endif()
  # Permissions bind no superuser: the tool then runs as nobody.
  set(as_user)
  if(spoil STREQUAL "picture-denied" AND user_id STREQUAL "0")
    set(as_user setpriv --reuid=65534 --regid=65534 --clear-groups)
  endif()
  execute_process(COMMAND ${as_user} ${TOOL} check ${dir} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors
                  TIMEOUT 30)
  string(REPLACE "@DIR@" "${dir}" expected "${expected_error}")
  if(NOT status STREQUAL expected_status OR NOT errors MATCHES "${expected}")
    message("FAILED: ${name}: exit ${status} (expected ${expected_status})\n  stderr: ${errors}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
