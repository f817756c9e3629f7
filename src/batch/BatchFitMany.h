#pragma once
// korvelan fit-many: one fit per group of points, every group on its own
// core, one JSON object per line in input order (the fit command's --json
// fields, plus "group" and "exit_code"). The groups are the values of a
// column of one table (--group COLUMN, a number from 1 or a header name; the
// value read as text), or without --group the data files, one group each
// (its name as given). The exit code is the highest of the groups'.

#include <string>
#include <vector>

namespace korvelan::batch {

// True for the command word "fit-many".
bool IsFitManyWord(const std::string& word);

// args[0] is "fit-many"; the report goes to `out`, errors to `err`.
int RunFitMany(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace korvelan::batch
