#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "FilesFixture.h"
#include "core/files.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace tirvol;
using namespace tirvol::test;

namespace {
using Bytes = std::vector<std::uint8_t>;
} // namespace

TEST(ImageBuffer, GrowsAndShrinksAsAVectorOfBytesDoes) {
  // On the heap, and mapped from a file: the same bytes after the same steps.
  Folder f;
  const Bytes content = text("0123456789abcdef-tail");
  writeFile(f.path("a.bin"), content);
  auto mapped = mapFileBytes(f.path("a.bin"), 1 << 20);
  ASSERT_TRUE(mapped);
  EXPECT_TRUE(mapped->mapped());
  ImageBuffer heap(content);
  Bytes model = content;
  for (ImageBuffer *b : {&heap, &*mapped}) {
    SCOPED_TRACE(b->mapped() ? "mapped" : "heap");
    EXPECT_EQ(*b, model);
    (*b)[3] = 'X';
    b->resize(40, 0xFF);
    b->resize(30);
    b->resize(45); // what lay past 30 was cut off: it comes back as zeros
    b->push_back(7);
  }
  model[3] = 'X';
  model.resize(40, 0xFF);
  model.resize(30);
  model.resize(45);
  model.push_back(7);
  EXPECT_EQ(heap, model);
  EXPECT_EQ(*mapped, model);
  EXPECT_EQ(heap, *mapped);
  // Writing the image never writes the file.
  EXPECT_EQ(readFileBytes(f.path("a.bin")), content);
  // Past the room set aside, a mapped image moves to the heap with its bytes.
  mapped->resize((2 << 20) + 5, 0x11);
  EXPECT_FALSE(mapped->mapped());
  EXPECT_EQ(mapped->size(), (2u << 20) + 5);
  EXPECT_EQ((*mapped)[3], 'X');
  EXPECT_EQ((*mapped)[(2 << 20) + 4], 0x11);
  EXPECT_EQ(mapped->copy().size(), mapped->size());

  // An empty file, and one over the limit.
  writeFile(f.path("empty.bin"), Bytes{});
  const auto empty = mapFileBytes(f.path("empty.bin"), 100);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(mapFileBytes(f.path("a.bin"), content.size() - 1));
  EXPECT_FALSE(mapFileBytes(f.path("missing.bin"), 100));
}

namespace {

// An image of three pages and a bit, each byte telling its place, mapped from s.bin.
struct MappedPages {
  MappedPages() : content(3 * 4096 + 100), path(f.path("s.bin")) {
    for (std::size_t i = 0; i < content.size(); ++i)
      content[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    writeFile(path, content);
    image = mapFileBytes(path, 1 << 20);
  }
  Folder f;
  Bytes content;
  std::string path;
  std::optional<ImageBuffer> image;
};

} // namespace

// A save over the opened image replaces its file while the image is held: once the image no
// longer pins the file, the file is replaced, renamed and deleted as any other, and the image
// keeps the bytes it had, edits included. Only Windows pins a mapped file.
TEST(ImageBuffer, AMappedImagesFileIsReplacedRenamedAndDeletedOnceUnpinned) {
  MappedPages m;
  auto &[f, content, path, image] = m;
  ASSERT_TRUE(image);
  ASSERT_TRUE(image->mapped());
#ifdef _WIN32
  EXPECT_TRUE(image->pinsFile());
#else
  EXPECT_FALSE(image->pinsFile());
#endif
  Bytes edited = content;
  for (const std::size_t at : {std::size_t{5}, content.size() - 1}) {
    (*image)[at] ^= 0xFF;
    edited[at] ^= 0xFF;
  }
  EXPECT_EQ(readFileBytes(path), content) << "an edit changes the image, never its file";

  image->unpinFile();
  EXPECT_FALSE(image->pinsFile());
  EXPECT_EQ(*image, edited);
  const Bytes saved = text("the image as saved");
  const FilesWritten w = writeFilesAtomic({{path, saved, true}});
  ASSERT_TRUE(w.ok()) << w.text;
  EXPECT_EQ(readFileBytes(path), saved);
  EXPECT_EQ(readFileBytes(path + ".bak"), content);
  std::filesystem::rename(path, f.path("moved.bin"));
  EXPECT_TRUE(std::filesystem::remove(f.path("moved.bin")));
  EXPECT_TRUE(std::filesystem::remove(path + ".bak"));
  EXPECT_EQ(*image, edited);

  ImageBuffer heap(content); // nothing to let go
  heap.unpinFile();
  EXPECT_EQ(heap, content);
}

#ifdef _WIN32
// While the image is mapped, other programs read its file and may write it in place (a page
// the image has not written then shows their bytes: the save's check of the file tells);
// what Windows refuses them is to cut the file short or replace it (and to delete it, which
// wine lets through: the name goes, the file with the view). A program that tries is told so
// by the system (ERROR_USER_MAPPED_FILE, access denied).
TEST(ImageBuffer, OnWindowsAMappedFileIsReadAndWrittenInPlaceButNeverCutShortOrReplaced) {
  MappedPages m;
  auto &[f, content, path, image] = m;
  ASSERT_TRUE(image && image->pinsFile());
  (*image)[10] = 0xAA; // the first page is the image's own now

  // A reader that shares nothing with writers still gets in: the opening holds no handle.
  const std::wstring name = std::filesystem::path(path).wstring();
  HANDLE reader = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);
  ::CloseHandle(reader);

  HANDLE writer = ::CreateFileW(name.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const auto writeAt = [writer](LONGLONG at, std::uint8_t byte) {
    LARGE_INTEGER where{};
    where.QuadPart = at;
    DWORD written = 0;
    return ::SetFilePointerEx(writer, where, nullptr, FILE_BEGIN) &&
           ::WriteFile(writer, &byte, 1, &written, nullptr) && written == 1;
  };
  EXPECT_TRUE(writeAt(10, 0x11));
  EXPECT_TRUE(writeAt(2 * 4096 + 3, 0x22));
  ::FlushFileBuffers(writer);
  EXPECT_EQ((*image)[10], 0xAA) << "a page the image wrote is its own";
  EXPECT_EQ((*image)[2 * 4096 + 3], 0x22) << "a page it did not write is the file's";

  LARGE_INTEGER half{};
  half.QuadPart = static_cast<LONGLONG>(content.size() / 2);
  EXPECT_TRUE(::SetFilePointerEx(writer, half, nullptr, FILE_BEGIN));
  EXPECT_FALSE(::SetEndOfFile(writer));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
  ::CloseHandle(writer);
  // As a program that saves by writing the file anew from its start.
  EXPECT_EQ(::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
  EXPECT_EQ(std::filesystem::file_size(path), content.size());

  const FilesWritten replaced = writeFileAtomic(path, text("another image"));
  EXPECT_FALSE(replaced.ok());
  EXPECT_NE(replaced.text.find(path), std::string::npos) << replaced.text;
  EXPECT_EQ(std::filesystem::file_size(path), content.size());
  EXPECT_TRUE(f.hidden().empty()) << "the refused write leaves no temporary";

  image->unpinFile();
  EXPECT_EQ((*image)[10], 0xAA);
  EXPECT_EQ((*image)[2 * 4096 + 3], 0x22);
  std::filesystem::resize_file(path, content.size() / 2);
  EXPECT_TRUE(writeFileAtomic(path, text("another image")).ok());
  EXPECT_TRUE(::DeleteFileW(name.c_str()));
}
#endif

// Where a file cannot be mapped (no room for the view, a file system that maps nothing) it is
// read into memory: the same bytes and stamp, a buffer that pins nothing, the same limits.
TEST(ImageBuffer, AFileThatCannotBeMappedIsReadIntoMemory) {
  Folder f;
  const Bytes content = text("an image that is read, not mapped");
  const std::string path = f.path("s.bin");
  writeFile(path, content);
  setFileMappingForTesting(false);
  FileStamp stamp;
  auto image = mapFileBytes(path, 1 << 20, &stamp);
  const auto tooLarge = mapFileBytes(path, content.size() - 1);
  setFileMappingForTesting(true);
  ASSERT_TRUE(image);
  EXPECT_FALSE(image->mapped());
  EXPECT_FALSE(image->pinsFile());
  EXPECT_EQ(*image, content);
  EXPECT_EQ(stamp.size, content.size());
  EXPECT_EQ(stamp.file, fileStamp(path)->file);
  EXPECT_FALSE(tooLarge);
  EXPECT_TRUE(writeFileAtomic(path, text("replaced")).ok());
  EXPECT_EQ(*image, content);
}
