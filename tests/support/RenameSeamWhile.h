#pragma once

#include "model/SampleRename.h"

#include <utility>

// While it lives, the sample rename's seam holds `seam`.
class RenameSeamWhile {
public:
    explicit RenameSeamWhile(SampleRename::RenameSeam seam) { SampleRename::setRenameSeamForTesting(std::move(seam)); }
    ~RenameSeamWhile() { SampleRename::setRenameSeamForTesting({}); }
    RenameSeamWhile(const RenameSeamWhile&) = delete;
    RenameSeamWhile& operator=(const RenameSeamWhile&) = delete;
};
