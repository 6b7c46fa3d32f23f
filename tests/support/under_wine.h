#pragma once
// Whether this process runs under Wine, which exports wine_get_version from
// its ntdll: for what only Wine needs (its key state, its registry settings)
// and for cases that only Wine's behaviour makes possible, which skip on
// Windows itself.
bool RunningUnderWine();
