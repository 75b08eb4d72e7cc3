#pragma once

#include "shell/DataFileWriter.h"

#include <nlohmann/json.hpp>

namespace zel {

// A publisher's manifest (JSON): the record fields by name, the skin form file, extra bytes,
// the trailer, the key variant and the embedded files. Paths are relative to the manifest.
// Throws ZelError with the offending key or file.
DataFileContent LoadManifest(const QString &manifestPath);

nlohmann::ordered_json RecordToJson(const TExeInfo &record);

} // namespace zel
