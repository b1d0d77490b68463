#!/usr/bin/env bash
# Checks the layers of the source tree, as the build's include roots enforce them, from the
# sources alone: a folder includes only headers of its own folder and of the folders below it,
# and the widget-free folders include no widget header and link no widget library.
#
# Usage: check-layers.sh [SOURCE_ROOT [QTWIDGETS_INCLUDE_FOLDER]]
# The QtWidgets folder (where <QWidget>, <QDialog> and the rest live) names every widget header;
# without it a list of the usual ones is used. Prints each breach and fails when there is one.
set -euo pipefail

root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
widgets_dir=${2:-}

# Lowest first.
layers=(schedule settings engine service paper recording startup runtime settings_ui)
widget_free=(schedule settings engine service paper recording)

declare -A rank
for i in "${!layers[@]}"; do
    rank[${layers[i]}]=$i
done

is_widget_free() {
    local folder
    for folder in "${widget_free[@]}"; do
        [[ $folder == "$1" ]] && return 0
    done
    return 1
}

is_widget_header() {
    local header=$1
    case $header in
    QtWidgets | QtWidgets/*) return 0 ;;
    esac
    if [[ -n $widgets_dir ]]; then
        [[ $header != */* && -f $widgets_dir/$header ]]
        return
    fi
    case $header in
    QWidget | QApplication | QDialog | QLabel | QPushButton | QMessageBox | QMainWindow | QLineEdit | QCheckBox | \
        QComboBox | QListWidget | QTableView | QTabWidget | QFrame | QLayout | QHBoxLayout | QVBoxLayout | \
        QGridLayout | QAbstractButton | QStyle | QToolTip | QSpinBox | QRadioButton | QGroupBox) return 0 ;;
    esac
    return 1
}

breaches=0
breach() {
    echo "$1" >&2
    breaches=$((breaches + 1))
}

for folder in "${layers[@]}"; do
    [[ -d $root/$folder ]] || continue
    own=${rank[$folder]}
    while IFS= read -r -d '' file; do
        relative=${file#"$root"/}
        line_number=0
        while IFS= read -r line; do
            line_number=$((line_number + 1))
            [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*([\"\<])([^\"\>]+)[\"\>] ]] || continue
            kind=${BASH_REMATCH[1]}
            header=${BASH_REMATCH[2]}
            if [[ $kind == '"' ]]; then
                top=${header%%/*}
                if [[ $header != */* ]]; then
                    [[ -f $(dirname "$file")/$header || $header == *.moc ]] ||
                        breach "$relative:$line_number: \"$header\" names no folder"
                elif [[ -n ${rank[$top]+set} ]]; then
                    ((rank[$top] <= own)) ||
                        breach "$relative:$line_number: $folder/ may not include \"$header\" of a layer above it"
                else
                    breach "$relative:$line_number: $folder/ may not include \"$header\" from outside the layers"
                fi
            elif is_widget_free "$folder" && is_widget_header "$header"; then
                breach "$relative:$line_number: $folder/ has no widgets, yet includes <$header>"
            fi
        done <"$file"
    done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) -print0 | sort -z)
    if is_widget_free "$folder" && [[ -f $root/$folder/CMakeLists.txt ]] &&
        grep -n 'Qt6::Widgets' "$root/$folder/CMakeLists.txt" >&2; then
        breach "$folder/CMakeLists.txt: $folder/ has no widgets, yet links Qt6::Widgets"
    fi
done

if ((breaches > 0)); then
    echo "check-layers: $breaches breach(es) of the layers ${layers[*]}" >&2
    exit 1
fi
echo "check-layers: every include keeps to the layers ${layers[*]}"
