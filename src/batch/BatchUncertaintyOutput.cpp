// The uncertainties as the fit prints them: key-value lines after the fit's
// own, or members of its JSON object.

#include <cmath>

#include "batch/BatchReport.h"
#include "batch/BatchUncertainty.h"
#include "formula/Evaluator.h"
#include "platform/Cp437.h"

namespace korvelan::batch {

namespace {

std::string Number(double v) {
  return std::isfinite(v) ? FormatNumber(v) : "-";
}
std::string JsonValue(double v) {
  return std::isfinite(v) ? FormatNumber(v) : "null";
}

std::string ErrorMessage(int16_t error) {
  return Cp437ToUtf8(RuntimeErrorText(error));
}

std::string BoundText(const ProfileBound& b) {
  return b.open ? "-" : Number(b.value);
}

// Why a side of a profile is open, for the notes.
std::vector<std::string> ProfileNotes(const UncertaintyResult& u) {
  std::vector<std::string> notes;
  for (const ProfileInterval& i : u.profile.intervals)
    for (const ProfileBound* b : {&i.low, &i.high})
      if (b->open)
        notes.push_back("profil " + u.names[i.parameter] + " " + FormatNumber(i.level) +
                        (b == &i.low ? " : borne basse ouverte (" : " : borne haute ouverte (") +
                        Cp437ToUtf8(b->note) + ")");
  return notes;
}

std::vector<std::string> BandNotes(const UncertaintyResult& u) {
  std::vector<std::string> notes;
  for (const ConfidenceBand& band : u.bands) {
    const std::string which =
        u.bands.size() > 1 ? " (jeu " + std::to_string(band.set + 1) + ")" : "";
    if (!band.available) notes.push_back("bande" + which + " : " + Cp437ToUtf8(band.message));
    if (band.available && !band.has_prediction)
      notes.push_back("bande" + which + " : " + Cp437ToUtf8(band.note));
  }
  return notes;
}

std::string JsonList(const std::vector<std::string>& items) {
  std::string j = "[";
  for (size_t i = 0; i < items.size(); ++i) j += (i ? ", " : "") + items[i];
  return j + "]";
}

std::string BandJson(const ConfidenceBand& band, bool with_set) {
  std::vector<std::string> x, value, confidence, prediction, error, message;
  for (const BandPoint& p : band.points) {
    x.push_back(JsonValue(p.x));
    const bool ok = p.error == 0;
    value.push_back(ok ? JsonValue(p.value) : "null");
    confidence.push_back(ok ? "[" + JsonValue(p.confidence_low) + ", " +
                                  JsonValue(p.confidence_high) + "]"
                            : "null");
    prediction.push_back(ok && band.has_prediction ? "[" + JsonValue(p.prediction_low) + ", " +
                                                         JsonValue(p.prediction_high) + "]"
                                                   : "null");
    error.push_back(std::to_string(p.error));
    message.push_back(JsonString(ok ? "" : ErrorMessage(p.error)));
  }
  std::string j = "{";
  if (with_set) j += "\"set\": " + std::to_string(band.set + 1) + ", ";
  j += "\"level\": " + JsonValue(band.level) + ", \"x\": " + JsonList(x) +
       ", \"value\": " + JsonList(value) + ", \"confidence\": " + JsonList(confidence) +
       ", \"prediction\": " + JsonList(prediction) + ", \"error\": " + JsonList(error) +
       ", \"message\": " + JsonList(message);
  if (!band.available) j += ", \"note\": " + JsonString(Cp437ToUtf8(band.message));
  if (band.available && !band.has_prediction)
    j += ", \"note\": " + JsonString(Cp437ToUtf8(band.note));
  return j + "}";
}

std::string ProfileJson(const UncertaintyResult& u, const FitOutcome& o) {
  std::vector<std::string> items;
  for (const ProfileInterval& i : u.profile.intervals) {
    auto side = [](const ProfileBound& b) {
      return b.open ? std::string("null") : JsonValue(b.value);
    };
    std::string j = "{\"name\": " + JsonString(u.names[i.parameter]) +
                    ", \"level\": " + JsonValue(i.level) + ", \"low\": " + side(i.low) +
                    ", \"high\": " + side(i.high);
    double best = 0;
    for (size_t p = 0; p < o.names.size(); ++p)
      if (o.names[p] == u.names[i.parameter]) best = o.values[p];
    j += ", \"symmetric\": [" + JsonValue(best - i.symmetric) + ", " +
         JsonValue(best + i.symmetric) + "]";
    std::vector<std::string> notes;
    if (i.low.open) notes.push_back(JsonString("borne basse : " + Cp437ToUtf8(i.low.note)));
    if (i.high.open) notes.push_back(JsonString("borne haute : " + Cp437ToUtf8(i.high.note)));
    if (!notes.empty()) j += ", \"notes\": " + JsonList(notes);
    items.push_back(j + "}");
  }
  return JsonList(items);
}

}  // namespace

std::string FitOutputText(const Request& r, const FitOutcome& o, const UncertaintyResult& u) {
  // The report tells everything but the band, whose lines follow it.
  std::string t = r.uncertainty.report ? FitSummaryReport(o, u) : FitReportText(o);
  auto line = [&t](const std::string& key, const std::string& value) {
    t += key + " " + value + "\n";
  };
  if (o.has_statistics && !r.uncertainty.report) {
    const InformationCriteria& c = u.criteria;
    line("aic", c.available ? Number(c.aic) : "-");
    line("bic", c.available ? Number(c.bic) : "-");
    line("aicc", c.available && c.has_aicc ? Number(c.aicc) : "-");
    line("loglik", c.available ? Number(c.loglik) : "-");
  }
  for (const ConfidenceBand& band : u.bands) {
    const std::string set = u.bands.size() > 1 ? std::to_string(band.set + 1) + " " : "";
    if (band.available) line("band_level", set + FormatNumber(band.level));
    for (const BandPoint& p : band.points) {
      if (p.error != 0) {
        line("band", set + Number(p.x) + " erreur " + std::to_string(p.error) + " " +
                         ErrorMessage(p.error));
        continue;
      }
      line("band",
           set + Number(p.x) + " " + Number(p.value) + " " + Number(p.confidence_low) + " " +
               Number(p.confidence_high) + " " +
               (band.has_prediction ? Number(p.prediction_low) + " " + Number(p.prediction_high)
                                    : std::string("- -")));
    }
  }
  if (r.uncertainty.report) {
    for (const std::string& note : BandNotes(u)) line("note", note);
    return t;
  }
  for (const ProfileInterval& i : u.profile.intervals)
    line("profile", u.names[i.parameter] + " " + FormatNumber(i.level) + " " + BoundText(i.low) +
                        " " + BoundText(i.high));
  for (const ProfileInterval& i : u.profile.intervals)
    for (size_t p = 0; p < o.names.size(); ++p)
      if (o.names[p] == u.names[i.parameter])
        line("interval", o.names[p] + " " + FormatNumber(i.level) + " " +
                             Number(o.values[p] - i.symmetric) + " " +
                             Number(o.values[p] + i.symmetric));
  for (const std::string& note : BandNotes(u)) line("note", note);
  for (const std::string& note : ProfileNotes(u)) line("note", note);
  for (const std::string& note : u.notes) line("note", note);
  return t;
}

std::string FitOutputJson(const Request& r, const FitOutcome& o, const UncertaintyResult& u) {
  std::string j = FitReportJson(o);
  // The fit's object, its closing brace taken off to add these members.
  const size_t close = j.rfind('}');
  if (close == std::string::npos) return j;
  j.erase(close);
  const InformationCriteria& c = u.criteria;
  j += ", \"aic\": " + (c.available ? JsonValue(c.aic) : "null");
  j += ", \"bic\": " + (c.available ? JsonValue(c.bic) : "null");
  j += ", \"aicc\": " + (c.available && c.has_aicc ? JsonValue(c.aicc) : "null");
  j += ", \"loglik\": " + (c.available ? JsonValue(c.loglik) : "null");
  if (u.band_asked) {
    std::vector<std::string> bands;
    for (const ConfidenceBand& band : u.bands) bands.push_back(BandJson(band, u.bands.size() > 1));
    if (u.bands.size() == 1)
      j += ", \"band\": " + bands[0];
    else
      j += ", \"band\": " + JsonList(bands);
  }
  if (u.profile_asked) j += ", \"profile\": " + ProfileJson(u, o);
  std::vector<std::string> notes;
  for (const std::string& note : BandNotes(u)) notes.push_back(JsonString(note));
  for (const std::string& note : ProfileNotes(u)) notes.push_back(JsonString(note));
  for (const std::string& note : u.notes) notes.push_back(JsonString(note));
  if (u.band_asked || u.profile_asked) j += ", \"uncertainty_notes\": " + JsonList(notes);
  if (r.uncertainty.report) j += ", \"report\": " + JsonString(FitSummaryReport(o, u));
  return j + "}\n";
}

}  // namespace korvelan::batch
