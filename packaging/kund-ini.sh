# The section "Kund" of the program folder's ini file, read and written by
# the package's maintainer scripts (config, postinst) as the program reads
# and writes it (common/config/ini_file.h): the file's encoding kept (UTF-16
# or UTF-8 with their byte-order marks, else UTF-8 when valid, else
# Windows-1252), section and key names compared without regard to case,
# values trimmed of blanks and of one pair of double quotes, the first of
# two equal keys read and written, a new key after the section's last key
# (a new section at the end of the file), and every other byte of the file,
# line endings included, left as it was. Lines end in LF or CR LF: a file
# with lines that end in a lone CR is neither read nor changed.

# The awk program, on the file as bytes in UTF-8 or Windows-1252 (LC_ALL=C).
# mode=read prints "<key><TAB><value>" for each key of the section that is
# there; mode=write prints the file with each key whose environment variable
# MORVIK_KUND_<KEY> (upper case) is set holding that value, when it is
# another; final_newline=0 says the file's last line has no line ending.
kund_ini_awk='
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
function text(i,   s) {
  s = line[i]
  sub(/\r$/, "", s)
  if (i == 1 && substr(s, 1, 3) == bom) s = substr(s, 4)
  return s
}
function parse(s,   t, shut, eq, v) {
  t = trim(s)
  if (substr(t, 1, 1) == "[") {
    shut = index(t, "]")
    name = trim(shut ? substr(t, 2, shut - 2) : substr(t, 2))
    return "section"
  }
  if (substr(t, 1, 1) == ";") return "other"
  eq = index(s, "=")
  if (!eq) return "other"
  name = trim(substr(s, 1, eq - 1))
  v = trim(substr(s, eq + 1))
  if (length(v) >= 2 && substr(v, 1, 1) == "\"" && substr(v, length(v), 1) == "\"") v = substr(v, 2, length(v) - 2)
  value = v
  return "key"
}
function ends(i) { return i < n || final_newline }
BEGIN { bom = sprintf("%c%c%c", 239, 187, 191); keys = split("Kundnummer Kommunkod Kommunnamn", key, " ") }
{ line[++n] = $0 }
END {
  for (i = 1; i <= n; i++) if (index(text(i), "\r")) {
    print "lines that end in a lone CR: not read or changed" > "/dev/stderr"
    exit 3
  }
  for (i = 1; i <= n; i++) {
    kind = parse(text(i))
    if (kind == "section") {
      inside = tolower(name) == "kund"
      first = inside && !header
      if (first) header = after = i
      continue
    }
    if (kind != "key" || !inside) continue
    if (first) after = i
    k = tolower(name)
    if (!(k in at)) { at[k] = i; old[k] = value }
  }
  if (mode == "read") {
    for (j = 1; j <= keys; j++) if (tolower(key[j]) in at) print key[j] "\t" old[tolower(key[j])]
    exit
  }
  ending = "\r\n"
  for (i = 1; i <= n; i++) if (ends(i)) { ending = line[i] ~ /\r$/ ? "\r\n" : "\n"; break }
  added = ""
  for (j = 1; j <= keys; j++) {
    k = tolower(key[j])
    variable = "MORVIK_KUND_" toupper(key[j])
    if (!(variable in ENVIRON)) continue
    v = ENVIRON[variable]
    if (k in at) {
      if (old[k] == v) continue
      s = line[at[k]]
      cr = s ~ /\r$/ ? "\r" : ""
      line[at[k]] = substr(s, 1, index(s, "=")) v cr
    } else if (v != "") {
      added = added key[j] "=" v ending
    }
  }
  for (i = 1; i <= n; i++) {
    printf "%s", line[i]
    if (ends(i)) printf "\n"
    else if (added != "") printf "%s", ending
    if (i == after && added != "") { printf "%s", added; added = "" }
  }
  if (added != "") printf "[Kund]%s%s", ending, added
}'

# The encoding of the ini file: UTF-16LE, UTF-16BE, UTF-8 or CP1252.
kund_ini_encoding() {
  case $(od -An -tx1 -N2 "$1" | tr -d ' \n') in
    fffe) echo UTF-16LE ;;
    feff) echo UTF-16BE ;;
    *) if iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1; then echo UTF-8; else echo CP1252; fi ;;
  esac
}

# The ini file of the program folder $1, found without regard to case;
# its usual name, morvik.ini, when there is none.
kund_ini_file() {
  found=$(ls -A "$1" 2>/dev/null | grep -ix 'morvik\.ini' | head -n 1 || true)
  echo "$1/${found:-morvik.ini}"
}

# Prints "<key><TAB><value>" in UTF-8 for each key of the section in the
# file $1 (nothing for no file); non-zero for a file it does not read.
kund_ini_read() {
  [ -f "$1" ] && [ ! -L "$1" ] || return 0
  case $(kund_ini_encoding "$1") in
    UTF-16LE) iconv -f UTF-16LE -t UTF-8 "$1" | LC_ALL=C awk -v mode=read "$kund_ini_awk" ;;
    UTF-16BE) iconv -f UTF-16BE -t UTF-8 "$1" | LC_ALL=C awk -v mode=read "$kund_ini_awk" ;;
    UTF-8) LC_ALL=C awk -v mode=read "$kund_ini_awk" "$1" ;;
    CP1252) LC_ALL=C awk -v mode=read "$kund_ini_awk" "$1" | iconv -c -f CP1252 -t UTF-8 ;;
  esac
}

# The value of key $2 in the output of kund_ini_read $1 (empty when none).
kund_ini_value() {
  printf '%s\n' "$1" | awk -F '\t' -v key="$2" '$1 == key { sub(/^[^\t]*\t/, ""); print; exit }'
}

# Writes the values of the variables MORVIK_KUND_KUNDNUMMER,
# MORVIK_KUND_KOMMUNKOD and MORVIK_KUND_KOMMUNNAMN (UTF-8; each one that is
# set) into the file $1; a missing file is made with the owner and group $2
# (owner:group) and mode 660. The file is replaced whole, with the owner and mode it had,
# and only when something changed; on any failure, and for a name that is
# not a regular file (the folder is its users'), it stays as it was and the
# result is non-zero.
kund_ini_write() {
  file=$1
  if [ -L "$file" ] || { [ -e "$file" ] && [ ! -f "$file" ]; }; then
    echo "$file is not a regular file: not changed" >&2
    return 1
  fi
  folder=$(dirname "$file")
  new=$(mktemp "$folder/.morvik.ini.XXXXXX") || return 1
  work=$(mktemp "$folder/.morvik.ini.XXXXXX") || { rm -f "$new"; return 1; }
  work2=$(mktemp "$folder/.morvik.ini.XXXXXX") || { rm -f "$new" "$work"; return 1; }
  status=0
  kund_ini_edit "$file" "$work" "$work2" >"$new" || status=1
  if [ $status = 0 ]; then
    if [ -f "$file" ]; then
      chown --reference="$file" "$new" && chmod --reference="$file" "$new" || status=1
    else
      chown "$2" "$new" && chmod 660 "$new" || status=1
    fi
  fi
  if [ $status = 0 ] && ! { [ -f "$file" ] && cmp -s "$file" "$new"; }; then
    if [ -f "$file" ] || [ -s "$new" ]; then
      mv -f "$new" "$file" || status=1
    fi
  fi
  rm -f "$new" "$work" "$work2"
  return $status
}

# Prints the file $1 with the values written (as kund_ini_write), using the
# files $2 and $3 for the text in between.
kund_ini_edit() {
  source=$1
  encoding=UTF-8
  if [ -f "$1" ]; then
    encoding=$(kund_ini_encoding "$1")
  else
    source=/dev/null
  fi
  if [ "$encoding" = CP1252 ]; then
    # A value that Windows-1252 cannot hold turns the file into UTF-8, as
    # the program's own writer does; the others are written in it.
    for variable in MORVIK_KUND_KUNDNUMMER MORVIK_KUND_KOMMUNKOD MORVIK_KUND_KOMMUNNAMN; do
      eval "value=\${$variable-}"
      printf '%s' "$value" | iconv -f UTF-8 -t CP1252 >/dev/null 2>&1 || encoding=UTF-8-FROM-CP1252
    done
  fi
  case $encoding in
    UTF-8)
      kund_ini_awk_write "$source" ;;
    UTF-16LE | UTF-16BE)
      iconv -f "$encoding" -t UTF-8 "$1" >"$2" && kund_ini_awk_write "$2" >"$3" && iconv -f UTF-8 -t "$encoding" "$3" ;;
    CP1252)
      (
        for variable in MORVIK_KUND_KUNDNUMMER MORVIK_KUND_KOMMUNKOD MORVIK_KUND_KOMMUNNAMN; do
          if eval "[ -n \"\${$variable+set}\" ]"; then
            eval "value=\$$variable"
            value=$(printf '%s' "$value" | iconv -f UTF-8 -t CP1252) || exit 1
            eval "export $variable=\$value"
          fi
        done
        kund_ini_awk_write "$1"
      ) ;;
    UTF-8-FROM-CP1252)
      iconv -c -f CP1252 -t UTF-8 "$1" >"$2" && kund_ini_awk_write "$2" ;;
  esac
}

# The awk program's write on the file $1 (UTF-8 or Windows-1252).
kund_ini_awk_write() {
  final_newline=1
  if [ -s "$1" ] && [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' \n')" != 0a ]; then final_newline=0; fi
  LC_ALL=C awk -v mode=write -v final_newline=$final_newline "$kund_ini_awk" "$1"
}

# True when $1 is a municipality code: four digits, two for the county (01,
# 03 to 10, 12 to 14, 17 to 25) and two, not 00, for the municipality.
kund_kommunkod_ok() {
  case $1 in
    01[0-9][0-9] | 0[3-9][0-9][0-9] | 1[0234][0-9][0-9] | 1[789][0-9][0-9] | 2[0-5][0-9][0-9]) ;;
    *) return 1 ;;
  esac
  case $1 in
    ??00) return 1 ;;
  esac
}

# $1 without the blanks around it.
kund_trim() {
  printf '%s' "$1" | sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//'
}
