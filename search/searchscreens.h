// The search screen (F4) of the current field: the value list, the free-term
// entry with its word lists, the range entry and the note entry, and the
// registration of the search with the main loop.
#pragma once

namespace seeker {

constexpr int kFieldHelpTopic = 3;
constexpr int kSearchHelpTopic = 4;

// Registers the search screen for MENU_SEARCH and puts the screen hooks of
// the searches (polls, banners, limit messages, progress lines, the group
// name box) in place.
void InstallSearch();

// The search screen of the current field, by its entry type. Before any
// field was chosen, the field of the first field-menu item is taken.
void SearchScreen();

// The value list of a value-list field; ENTER searches the marked values or
// the highlighted one.
void ValueListScreen(int field);
// The free-term entry, also for the note fields.
void TermEntryScreen(int field);
// The two range prompts and the range search.
void RangeEntryScreen(int field);

}  // namespace seeker
