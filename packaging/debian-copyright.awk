# Writes the package's copyright file in Debian's machine-readable format from LICENSE: the
# holder from its "Copyright (c)" line, and the licence text after that line as the text of the
# licence, which Debian names Expat (its name for this MIT licence).
# Variables: package, contact ("Name <address>").

BEGIN {
  print "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
  print "Upstream-Name: " package
  print "Upstream-Contact: " contact
  print ""
}

/^Copyright \(c\) / {
  print "Files: *"
  print "Copyright: " substr($0, length("Copyright (c) ") + 1)
  print "License: Expat"
  in_text = 1
  next
}

!in_text { next }

/^[ \t]*$/ { paragraph_ended = lines > 0; next }

{
  if (paragraph_ended) print " ."
  paragraph_ended = 0
  print " " $0
  ++lines
}

END {
  if (lines == 0) {
    print FILENAME ": no \"Copyright (c)\" line followed by the licence text" > "/dev/stderr"
    exit 1
  }
}
