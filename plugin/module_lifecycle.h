#pragma once

namespace data {

// At process attach: fixes runDirectory. Reads no file and cannot fail.
void startUp() noexcept;

// At process detach, at most once: releases the statistics cache and the kept texts.
void unloadRoutine() noexcept;

}  // namespace data
