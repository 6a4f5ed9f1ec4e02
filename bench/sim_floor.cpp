// vesk-sim-floor SCRIPT TRANSCRIPT: the least a script runner can cost. It
// reads the script line by line, splits each line into its words as a
// runner must, and prints the transcript's lines, as many as vesk-sim
// prints for that script, through the C library's buffered output. Timed
// beside vesk-sim on the same script (bench/README.md).
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Where the word count goes, so that the splitting cannot be left out.
volatile std::size_t wordsSeen = 0;

bool ReadAll(const char* path, std::string& text) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  char block[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: vesk-sim-floor SCRIPT TRANSCRIPT\n", stderr);
    return 2;
  }
  std::string script, transcript;
  if (!ReadAll(argv[1], script) || !ReadAll(argv[2], transcript)) {
    std::perror("vesk-sim-floor");
    return 2;
  }
  // Each line's words.
  std::size_t words = 0;
  const char* at = script.data();
  const char* const end = at + script.size();
  while (at < end) {
    const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    if (!lineEnd) lineEnd = end;
    bool inWord = false;
    for (const char* c = at; c < lineEnd; ++c) {
      const bool blank = *c == ' ' || *c == '\t' || *c == '\r';
      if (!blank && !inWord) ++words;
      inWord = !blank;
    }
    at = lineEnd + 1;
  }
  // The transcript, line by line, as a runner prints what it has to say.
  at = transcript.data();
  const char* const outEnd = at + transcript.size();
  while (at < outEnd) {
    const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(outEnd - at)));
    if (!lineEnd) lineEnd = outEnd;
    std::fwrite(at, 1, static_cast<std::size_t>(lineEnd - at), stdout);
    std::fputc('\n', stdout);
    at = lineEnd + 1;
  }
  wordsSeen = words;
  return 0;
}
