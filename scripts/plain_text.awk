# Turns the Markdown of the README's players' page and of CHANGELOG.md into plain text that reads well in
# Notepad: headings underlined, no emphasis marks or backticks, links as "text (address)", HTML comments
# dropped, the parts marked "web page only" left out, and runs of blank lines made one.
/^<!-- web page only: start/ { skipping = 1; next }
/^<!-- web page only: end/ { skipping = 0; next }
skipping { next }
/^<!--.*-->$/ { next }
$0 == "" && last_blank { next }
{ last_blank = $0 == "" }
{
    line = $0
    gsub(/\*\*/, "", line)
    gsub(/`/, "", line)
    while (match(line, /\[[^]]*\]\([^)]*\)/)) {
        link = substr(line, RSTART, RLENGTH)
        split_at = index(link, "](")
        text = substr(link, 2, split_at - 2)
        address = substr(link, split_at + 2, length(link) - split_at - 2)
        line = substr(line, 1, RSTART - 1) text " (" address ")" substr(line, RSTART + RLENGTH)
    }
    if (match(line, /^#+ /)) {
        level = RLENGTH - 1
        title = substr(line, RLENGTH + 1)
        underline = title
        gsub(/./, level <= 2 ? "=" : "-", underline)
        print title
        print underline
        next
    }
    print line
}
