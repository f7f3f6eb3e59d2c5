# Writes OUTPUT, a C++ file that holds every file of FILES (paths under DIRECTORY) as bytes, so the
# studio serves its page from the program itself: cmake -DOUTPUT=... -DDIRECTORY=... -DFILES=a;b -P.
set(arrays "")
set(entries "")
set(index 0)
foreach(name IN LISTS FILES)
  file(READ ${DIRECTORY}/${name} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "constexpr unsigned char FILE_${index}[] = {${bytes}};\n")
  string(APPEND entries "    {\"${name}\", {reinterpret_cast<const char*>(FILE_${index}), sizeof FILE_${index}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new
  "// Made by embed_page.cmake from src/studio/page/: edit those files, not this one.\n"
  "#include \"studio/page_files.h\"\n\nnamespace kavrilo {\n\nnamespace {\n\n${arrays}\n"
  "const EmbeddedFile FILES[] = {\n${entries}};\n\n}  // namespace\n\n"
  "std::span<const EmbeddedFile> embeddedFiles()\n{\n    return FILES;\n}\n\n}  // namespace kavrilo\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
