// The viewer's searches: the text typed on the status line, and the hits it finds.
#pragma once

#include <cstddef>

#include "viewer/pager_keys.h"
#include "viewer/pager_state.h"
#include "viewer/text_file.h"

namespace talwick {

// `/` or `?`: the search text is typed next; `count` says which hit.
void StartSearchText(PagerState& state, bool forward, size_t count);

// One key while the search text is typed; Enter searches.
void TypeSearch(PagerState& state, TextFile& file, const PagerKey& key,
                const SearchCancelled& cancelled);

// n and N: the `count`th hit after the target line (the top one), or before it.
void SearchAgain(PagerState& state, TextFile& file, bool forward, size_t count,
                 const SearchCancelled& cancelled);

}  // namespace talwick
