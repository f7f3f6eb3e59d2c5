# Writes CHANGELOG.md as a Debian changelog, for the package's /usr/share/doc.
# Each "## [VERSION] - YYYY-MM-DD" heading becomes an entry, each "### Group" a top-level item
# with the group's "- " items below it, and lines indented by two spaces go on the item before.
# "## [Unreleased]" is left out, as is the text before the first release. Anything else stops the
# build, and so does a newest release other than the version being built: the package must never
# carry a changelog that has silently lost a line or that does not describe it.
# Variables: package, version (the one being built), maintainer ("Name <address>").

function fail(message) {
  printf "%s:%d: %s\n", FILENAME, FNR, message > "/dev/stderr"
  failed = 1
  exit 1
}

# "Sun, 20 Dec 2026 12:00:00 +0000" for "2026-12-20": the date form of the entry's closing line.
# Debian wants each entry newer than the one below it, so releases of one day, met newest first,
# close a minute apart: 12:00, 11:59, ...
function debian_date(iso,    part, year, month, day, weekday, minutes) {
  minutes = 12 * 60 - releases_on[iso]++
  if (minutes < 0) fail("more releases on " iso " than minutes before noon")
  split(iso, part, "-")
  year = part[1] + 0; month = part[2] + 0; day = part[3] + 0
  if (month < 1 || month > 12 || day < 1 || day > 31) fail("not a date: " iso)
  # Sakamoto's day of the week, 0 being Sunday.
  if (month < 3) year -= 1
  weekday = (year + int(year / 4) - int(year / 100) + int(year / 400) + \
             substr("032503514624", month, 1) + day) % 7
  if (month < 3) year += 1
  return sprintf("%s, %02d %s %04d %02d:%02d:00 +0000", substr("SunMonTueWedThuFriSat", weekday * 3 + 1, 3),
                 day, substr("JanFebMarAprMayJunJulAugSepOctNovDec", month * 3 - 2, 3), year,
                 int(minutes / 60), minutes % 60)
}

# Changes lines stay within 80 columns; the closing line holds the address and may not.
function emit(line) {
  if (length(line) > 80) fail("longer than the 80 columns of a Debian changelog: " line)
  print line
}

function close_entry() {
  if (entry_date != "") {
    emit("")
    print " -- " maintainer "  " debian_date(entry_date)
    entry_date = ""
  }
}

/^## \[Unreleased\][ \t]*$/ { close_entry(); skipping = 1; next }

/^## \[[^]]+\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][ \t]*$/ {
  close_entry()
  skipping = 0
  release = substr($2, 2, length($2) - 2)
  if (++releases == 1 && release != version)
    fail("the newest release is " release ", but the version built is " version)
  if (releases > 1) emit("")
  emit(package " (" release ") unstable; urgency=medium")
  emit("")
  entry_date = $4
  item = "  * "; continuation = "    "
  next
}

/^## / { fail("a release heading is \"## [VERSION] - YYYY-MM-DD\"") }

skipping || releases == 0 || /^[ \t]*$/ { next }

/^\[[^]]+\]: / { next }  # a link target of a heading

/^### / {
  group = substr($0, 5)
  emit("  * " group ":")
  item = "    - "; continuation = "      "
  next
}

/^- / { emit(item substr($0, 3)); next }

/^  [^ ]/ { emit(continuation substr($0, 3)); next }

{ fail("neither a heading, an item nor the continuation of one: " $0) }

END {
  if (failed) exit 1
  if (releases == 0) { FNR = 0; fail("no release") }
  close_entry()
}
