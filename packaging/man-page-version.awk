# Puts the version into the footer of a manual page: the .TH line's fourth argument, "kavrilo"
# in the source tree, becomes "kavrilo VERSION" in the installed page. The source page names no
# version, so that man -l shows it there as it is, placeholder-free.
# Variables: version.

/^\.TH / && !versioned {
  if ($5 !~ /^"[^" ]+"$/) {
    print FILENAME ":" FNR ": the fourth argument of .TH is not one word in quotes" > "/dev/stderr"
    failed = 1
    exit 1
  }
  $5 = substr($5, 1, length($5) - 1) " " version "\""
  versioned = 1
}

{ print }

END {
  if (failed) exit 1
  if (!versioned) {
    print FILENAME ": no .TH line" > "/dev/stderr"
    exit 1
  }
}
