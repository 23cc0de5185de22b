#!/bin/sh
# Fails when the file layer or the run engine names a file by a path in a system call: every step of
# a run names a file by a held folder and one name (the *at() calls), so a folder swapped for a link
# or renamed meanwhile cannot lead it elsewhere. A path is resolved only where a folder is first
# opened (Folder::open), and in the few places allowed below, each with its reason.
# Run with: check_anchored_calls.sh <src>
set -eu
src=${1:?usage: check_anchored_calls.sh SOURCE_DIR}
cd "$src"

# Written "::name(" here, as every call of the C library in this code.
calls='open|open64|creat|rename|unlink|remove|stat|lstat|stat64|lstat64|link|symlink|chmod|chown|lchown'
calls="$calls|truncate|access|opendir|readlink|realpath|mkdir|rmdir|utime|utimes|statfs|statvfs|fopen|mknod"
calls="$calls|mkfifo|setxattr|getxattr|lsetxattr|lgetxattr|listxattr|llistxattr|removexattr|lremovexattr"
calls="$calls|acl_get_file|acl_set_file"
# Caught bare as well: the names that are no member of a class here (open, remove, rename are).
bare=$(printf '%s' "$calls" | sed 's/^open|open64|creat|rename|unlink|remove|/creat|unlink|/')
# "::name(" not after a class name ("Folder::open(" is a member), a bare "name(" not after "." or
# "->"; and what resolves paths by other means.
pattern="(^|[^A-Za-z0-9_])::($calls)[[:space:]]*\(|(^|[^A-Za-z0-9_:.>])($bare)[[:space:]]*\("
pattern="$pattern|AT_FDCWD|std::filesystem|Q(File|Dir|FileInfo|SaveFile|TemporaryFile|DirIterator)([^A-Za-z]|$)"

# file:what its allowed lines contain:why
allowed='core/fs/Folder.cpp:openDirectory\(AT_FDCWD:where a folder is first opened
core/fs/StandardStreams.cpp:::open\("/dev/null":the null device for a closed standard stream, not a file of the user
core/fs/DataFiles.cpp:Q(Dir|FileInfo):the program'"'"'s own help file, found beside the program'

found=$(find core/fs core/run -name '*.h' -o -name '*.cpp' | sort | while read -r file; do
    # Comments say what they like.
    sed 's://.*$::' "$file" | grep -nE "$pattern" | while IFS= read -r hit; do
        excused=no
        while IFS= read -r entry; do
            allowed_file=${entry%%:*}
            rest=${entry#*:}
            allowed_text=${rest%:*}
            if [ "$file" = "$allowed_file" ] && printf '%s\n' "$hit" | grep -qE "$allowed_text"; then
                excused=yes
            fi
        done <<ALLOWED
$allowed
ALLOWED
        [ "$excused" = yes ] || printf '%s:%s\n' "$file" "$hit"
    done
done)

if [ -n "$found" ]; then
    echo "A file named by a path instead of a held folder and one name:"
    printf '%s\n' "$found"
    exit 1
fi
