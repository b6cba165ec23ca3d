/*
 * Attaches map data to a caller's handle. Both opening calls check their arguments, then share
 * OpenOn, which replaces the handle's data and switches the process's code page. Creating, opening
 * and configuring ask QdxHookCall first and report failure when it answers true, before touching
 * the handle.
 */
#include "platform/qdx_files.h"

#include <new>

#include "platform/code_page.h"
#include "platform/qdx_handles.h"
#include "platform/qdx_test_hooks.h"

namespace {

int OpenOn(QDX_FILES* files, const char* path) {
  // Letting go first means a failed open leaves the handle empty, not on its previous file.
  files->data.reset();
  std::shared_ptr<const QdxMapData> data = QdxMapData::Open(path);
  if (data == nullptr) return -2;
  // Reached only after a successful open, so a failure keeps the current code page.
  SetCurrentCodePage(data->codePage());  // supported: checked on open
  files->data = std::move(data);
  return 0;
}

}  // namespace

QDX_FILES* QdxFilesCreate() {
  if (QdxHookCall(QdxCall::kFilesCreate)) return nullptr;
  return new (std::nothrow) QDX_FILES;
}

int QdxFilesOpen(QDX_FILES* files, const char* path, int mode) {
  if (QdxHookCall(QdxCall::kFilesOpen)) return -2;
  if (files == nullptr) return -1;
  if (path == nullptr || mode != 1) {
    files->data.reset();
    return -1;
  }
  return OpenOn(files, path);
}

int QdxFilesSetBufferSize(QDX_FILES* files, int size, int /*flags*/) {
  if (files == nullptr) return -1;
  files->bufferSize = size < 0 ? 0 : static_cast<uint32_t>(size);
  return 0;
}

int QdxCfgConfigFilesHandle(const char* path, QDX_FILES* files, const char* /*configPath*/) {
  if (QdxHookCall(QdxCall::kConfigFilesHandle)) return 0;
  if (files == nullptr) return 0;
  if (path == nullptr) {
    files->data.reset();
    return 0;
  }
  return OpenOn(files, path) == 0 ? 1 : 0;
}

void QdxFilesClearBuffer(QDX_FILES* /*files*/) {}

void QdxFilesDestroy(QDX_FILES* files) {
  QdxHookCall(QdxCall::kFilesDestroy);
  delete files;
}
