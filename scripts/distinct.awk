# The distinct motifs of a Tolvex --summary table, the most significant
# first: the row of each group's representative, in a few columns found by
# their names (so columns added to the table later change nothing here). A
# motif is named, as in the MEME file, by a known match (--known) with an
# E-value below 0.05.
#   awk -f scripts/distinct.awk summary.tsv
BEGIN { FS = "\t" }
/^#/ { next }
!seen {
  for (i = 1; i <= NF; i++) col[$i] = i
  seen = 1
  next
}
$col["representative"] == "yes" {
  line = sprintf("%-5s %-25s %9s %5s %5s %8s", $col["group"], $col["consensus"], $col["E"], $col["sites"],
                 $col["hits"], $col["controls_hit"])
  if (("known_match" in col) && $col["known_match"] != "NA") {
    known = 1
    if ($col["known_E"] + 0 < 0.05) {
      name = $col["known_match"]
      if (("known_name" in col) && $col["known_name"] != "NA" && index(name, $col["known_name"]) == 0)
        name = $col["known_name"] " (" name ")"
      line = line sprintf("  %s, E %s", name, $col["known_E"])
    }
  }
  rows[n++] = line
}
END {
  printf "%-5s %-25s %9s %5s %5s %8s%s\n", "motif", "consensus", "E", "sites", "hits", "controls",
         known ? "  known motif, E below 0.05" : ""
  for (i = 0; i < n; i++) print rows[i]
}
