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
#
# The program folder belongs to the group of the program's users, each of
# whom may put anything under any name there while these scripts run as
# root. So root never opens a name there that it has not just made itself,
# nor follows a link there: the ini file is opened once, without following
# a link, and taken only when that open file is a regular file with no other
# name; everything else is read from root's private copy of its bytes. The
# new file is written through the descriptor of a file made under a fresh
# name beside it, and renamed over the ini file's name.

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

# The Perl program (perl-base, which debconf runs on) that opens the names
# in the program folder (Perl opens a file with flags a shell cannot give).
#   fetch <file> <copy>: copies the ini file <file> to <copy> (a new file)
#     and prints "<uid> <gid> <mode in octal>" of it, or "none" when there is
#     no such file. A link, anything that is not a regular file, a file with
#     another name (a hard link) and one larger than 1 MiB are refused: a
#     message, and the status 1.
#   install <file> <content> <owner>:<group> <mode in octal>: puts the bytes
#     of <content> under the name <file>, owned and with the mode given,
#     through a new file beside it, renamed over the name. When what the
#     rename put there is not that file (another took its temporary name),
#     a message, and the status 1.
kund_ini_perl='
use strict;
use warnings;
use Fcntl qw(O_RDONLY O_WRONLY O_CREAT O_EXCL O_NOFOLLOW O_NONBLOCK O_NOCTTY S_ISREG);
use IO::Handle;
my $limit = 1 << 20;
sub fail { print STDERR "$_[0]\n"; exit 1 }
sub copy_all {
  my ($from, $to, $what) = @_;
  my $total = 0;
  while (1) {
    my $read = sysread($from, my $bytes, 65536);
    defined $read or die "$what: $!\n";
    last if !$read;
    $total += $read;
    $total <= $limit or die "$what is larger than 1 MiB: not read or changed\n";
    for (my $at = 0; $at < $read;) {
      my $written = syswrite($to, $bytes, $read - $at, $at);
      defined $written or die "$what: $!\n";
      $at += $written;
    }
  }
}
my $command = shift @ARGV // "";
if ($command eq "fetch" && @ARGV == 2) {
  my ($name, $copy) = @ARGV;
  my $in;
  unless (sysopen($in, $name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)) {
    if ($!{ENOENT}) { print "none\n"; exit 0 }
    fail("$name is a link: not read or changed") if $!{ELOOP};
    fail("$name is not a regular file: not read or changed") if $!{ENXIO};
    fail("$name: $!: not read or changed");
  }
  my @info = stat($in) or fail("$name: $!");
  S_ISREG($info[2]) or fail("$name is not a regular file: not read or changed");
  $info[3] == 1 or fail("$name has another name (a hard link): not read or changed");
  sysopen(my $out, $copy, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600) or fail("$copy: $!");
  eval { copy_all($in, $out, $name); 1 } or fail($@ =~ s/\n$//r);
  close($out) or fail("$copy: $!");
  printf "%d %d %o\n", $info[4], $info[5], $info[2] & 07777;
} elsif ($command eq "install" && @ARGV == 4) {
  my ($name, $content, $owner, $mode) = @ARGV;
  my ($user, $group) = split(/:/, $owner, 2);
  my $uid = $user =~ /^[0-9]+$/ ? $user : getpwnam($user);
  my $gid = defined $group && $group =~ /^[0-9]+$/ ? $group : getgrnam($group // "");
  defined $uid && defined $gid or fail("$owner: no such owner and group");
  my $folder = $name =~ m{^(.*)/[^/]*$} ? ($1 eq "" ? "/" : $1) : ".";
  sysopen(my $in, $content, O_RDONLY | O_NOFOLLOW) or fail("$content: $!");
  sysopen(my $random, "/dev/urandom", O_RDONLY) or fail("/dev/urandom: $!");
  my ($out, $temp);
  for (my $try = 0; !$out; $try++) {
    $try < 100 or fail("$folder: no fresh name for a new file");
    (sysread($random, my $bytes, 12) // 0) == 12 or fail("/dev/urandom: $!");
    $temp = "$folder/.morvik-new." . join("", map { ("A".."Z", "a".."z", 0..9)[$_ % 62] } unpack("C*", $bytes));
    next if sysopen($out, $temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    undef $out;
    $!{EEXIST} or fail("$temp: $!");
  }
  my $ok = eval {
    copy_all($in, $out, $content);
    chown($uid, $gid, $out) or die "$temp: $!\n";
    chmod(oct($mode) & 0777, $out) or die "$temp: $!\n";
    $out->sync or die "$temp: $!\n";
    my @written = stat($out) or die "$temp: $!\n";
    rename($temp, $name) or die "$name: $!\n";
    # The folder is open to the group: a member may have put something else
    # under the temporary name before the rename, which then put that in
    # place of the file written. The file stays open until it is compared,
    # so that its inode number cannot be given to another file meanwhile.
    my @renamed = lstat($name);
    @renamed && $renamed[0] == $written[0] && $renamed[1] == $written[1]
      or die "$name is not the file written: its temporary name $temp was given to something else before it " .
             "was renamed; $name is not written and must be looked at\n";
    close($out) or die "$name: $!\n";
    1;
  };
  unless ($ok) { my $error = $@ || "$temp: not written\n"; unlink($temp); chomp $error; fail($error) }
} else {
  fail("kund_ini_perl: fetch <file> <copy> | install <file> <content> <owner>:<group> <mode>");
}'

# Copies the ini file $1 to the new file $2 (see kund_ini_perl: fetch).
kund_ini_fetch() {
  perl -e "$kund_ini_perl" fetch "$1" "$2"
}

# Puts the bytes of the file $2 under the name $1 in the program folder,
# owned by $3 (owner:group) with the mode $4 (see kund_ini_perl: install).
kund_install_file() {
  perl -e "$kund_ini_perl" install "$1" "$2" "$3" "$4"
}

# The encoding of the file $1 (root's own copy): UTF-16LE, UTF-16BE, UTF-8
# or CP1252; UTF-16-NO-BOM for a file without a byte-order mark that holds
# NUL bytes (UTF-16 text saved without its mark), which is not read.
kund_ini_encoding() {
  case $(od -An -tx1 -N2 "$1" | tr -d ' \n') in
    fffe) echo UTF-16LE ;;
    feff) echo UTF-16BE ;;
    *)
      if [ "$(tr -d '\000' <"$1" | wc -c)" != "$(wc -c <"$1")" ]; then
        echo UTF-16-NO-BOM
      elif iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1; then
        echo UTF-8
      else
        echo CP1252
      fi ;;
  esac
}

# Fails, saying why, when the encoding $1 of the ini file $2 is one that is
# not read.
kund_ini_encoding_ok() {
  [ "$1" = UTF-16-NO-BOM ] || return 0
  echo "$2 holds NUL bytes: UTF-16 text without a byte-order mark, not read or changed" \
    "(save it as UTF-16 with a byte-order mark, or as UTF-8)" >&2
  return 1
}

# The ini file of the program folder $1, found without regard to case;
# its usual name, morvik.ini, when there is none.
kund_ini_file() {
  found=$(ls -A "$1" 2>/dev/null | grep -ix 'morvik\.ini' | head -n 1 || true)
  echo "$1/${found:-morvik.ini}"
}

# The private folder of one read or write (mktemp -d: in $TMPDIR, else
# /tmp), for root's copies of the ini file, in kund_private. It goes when the
# read or write is done, and also when the script ends before that: on its
# exit and on a signal that ends it (the trap of a signal that comes while a
# command runs in the foreground runs once that command has ended).
kund_private_make() {
  kund_private=$(mktemp -d) || return 1
  trap kund_private_remove EXIT
  trap 'kund_private_remove; exit 129' HUP
  trap 'kund_private_remove; exit 130' INT
  trap 'kund_private_remove; exit 131' QUIT
  trap 'kund_private_remove; exit 143' TERM
}

# Removes the private folder, when there is one, and the traps.
kund_private_remove() {
  trap - EXIT HUP INT QUIT TERM
  [ -n "${kund_private-}" ] || return 0
  rm -rf "$kund_private" || echo "morvik: $kund_private could not be removed" >&2
  kund_private=
}

# Prints "<key><TAB><value>" in UTF-8 for each key of the section in the
# file $1 (nothing for no file); non-zero, printing nothing, for a file it
# does not read.
kund_ini_read() {
  kund_private_make || return 1
  kund_ini_read_in "$1" "$kund_private" >"$kund_private/keys" && cat "$kund_private/keys"
  kund_status=$?
  kund_private_remove
  return $kund_status
}

# kund_ini_read of the file $1, with the private folder $2 for its copy.
kund_ini_read_in() {
  info=$(kund_ini_fetch "$1" "$2/ini") || return 1
  [ "$info" != none ] || return 0
  encoding=$(kund_ini_encoding "$2/ini")
  kund_ini_encoding_ok "$encoding" "$1" || return 1
  case $encoding in
    UTF-16LE) iconv -f UTF-16LE -t UTF-8 "$2/ini" >"$2/text" && kund_ini_awk_read "$2/text" ;;
    UTF-16BE) iconv -f UTF-16BE -t UTF-8 "$2/ini" >"$2/text" && kund_ini_awk_read "$2/text" ;;
    UTF-8) kund_ini_awk_read "$2/ini" ;;
    CP1252) kund_ini_awk_read "$2/ini" >"$2/text" && iconv -c -f CP1252 -t UTF-8 "$2/text" ;;
    *) return 1 ;;
  esac
}

# The awk program's read of the file $1 (UTF-8 or Windows-1252).
kund_ini_awk_read() {
  LC_ALL=C awk -v mode=read "$kund_ini_awk" "$1"
}

# The value of key $2 in the output of kund_ini_read $1 (empty when none).
kund_ini_value() {
  printf '%s\n' "$1" | awk -F '\t' -v key="$2" '$1 == key { sub(/^[^\t]*\t/, ""); print; exit }'
}

# Writes the values of the variables MORVIK_KUND_KUNDNUMMER,
# MORVIK_KUND_KOMMUNKOD and MORVIK_KUND_KOMMUNNAMN (UTF-8; each one that is
# set) into the file $1; a missing file is made with the owner and group $2
# (owner:group) and mode 660. The file is replaced whole, with the owner and
# mode it had, and only when something changed; on any failure, for a value
# with a line break (CR or LF) and for a name that is not a regular file of
# its own (see kund_ini_perl: fetch), it stays as it was and the result is
# non-zero.
kund_ini_write() {
  for variable in MORVIK_KUND_KUNDNUMMER MORVIK_KUND_KOMMUNKOD MORVIK_KUND_KOMMUNNAMN; do
    eval "value=\${$variable-}"
    case $value in
      *"$(printf '\r')"* | *"
"*)
        echo "$variable holds a line break: $1 not changed" >&2
        return 1 ;;
    esac
  done
  kund_private_make || return 1
  kund_ini_write_in "$1" "$2" "$kund_private"
  kund_status=$?
  kund_private_remove
  return $kund_status
}

# kund_ini_write of the file $1 and owner $2, with the private folder $3.
kund_ini_write_in() {
  info=$(kund_ini_fetch "$1" "$3/old") || return 1
  if [ "$info" = none ]; then
    kund_ini_edit "" "$3" >"$3/new" || return 1
    # Nothing to write: no file is made.
    [ -s "$3/new" ] || return 0
    owner=$2
    mode=660
  else
    kund_ini_encoding_ok "$(kund_ini_encoding "$3/old")" "$1" || return 1
    kund_ini_edit "$3/old" "$3" >"$3/new" || return 1
    ! cmp -s "$3/old" "$3/new" || return 0
    # "<uid> <gid> <mode>" of the file read.
    mode=${info##* }
    owner=${info% *}
    owner=${owner% *}:${owner#* }
  fi
  kund_install_file "$1" "$3/new" "$owner" "$mode"
}

# Prints the file $1 (root's own copy; "" for none) with the values written
# (as kund_ini_write), using the private folder $2 for the text in between.
kund_ini_edit() {
  source=$1
  encoding=UTF-8
  if [ -n "$1" ]; then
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
      iconv -f "$encoding" -t UTF-8 "$1" >"$2/text" && kund_ini_awk_write "$2/text" >"$2/edited" &&
        iconv -f UTF-8 -t "$encoding" "$2/edited" ;;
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
      iconv -c -f CP1252 -t UTF-8 "$1" >"$2/text" && kund_ini_awk_write "$2/text" ;;
    *) return 1 ;;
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
