<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>orvane::controls::ColorBox</name>
    <message>
        <source>カスタム...</source>
        <translation>Custom...</translation>
    </message>
</context>
<context>
    <name>orvane::controls::CropFrame</name>
    <message>
        <source>トリミング枠</source>
        <translation>Crop frame</translation>
    </message>
    <message>
        <source>矢印キーで移動（Shift で大きく）、+ と − でズーム、Home で中央に戻す</source>
        <translation>Arrow keys move it (further with Shift), + and − zoom, Home centres it</translation>
    </message>
    <message>
        <source>位置 %1 %、%2 %</source>
        <translation>position %1 %, %2 %</translation>
    </message>
    <message>
        <source>、ズーム %1×</source>
        <translation>, zoom %1×</translation>
    </message>
</context>
<context>
    <name>orvane::controls::ImageView</name>
    <message>
        <source>画像なし</source>
        <translation>No picture</translation>
    </message>
    <message>
        <source>%1 × %2 ピクセルの画像</source>
        <translation>Picture of %1 × %2 pixels</translation>
    </message>
</context>
<context>
    <name>orvane::controls::PictureButton</name>
    <message>
        <source>不明なエラー</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>orvane::ui::DraftViewPopup</name>
    <message>
        <source>ドラフト表示</source>
        <translation>Draft View</translation>
    </message>
</context>
<context>
    <name>orvane::ui::MainWindow</name>
    <message>
        <source>ドラフト表示</source>
        <translation>Draft View</translation>
    </message>
    <message>
        <source>結果の画像をコピー</source>
        <translation>Copy the result picture</translation>
    </message>
    <message>
        <source>%1 — Orvane</source>
        <translation>%1 — Orvane</translation>
    </message>
    <message>
        <source>作者のWebサイトを開く</source>
        <translation>Open the author&apos;s web site</translation>
    </message>
    <message>
        <source>ドラッグ＆ドロップで保存できます</source>
        <translation>Drag and drop to save</translation>
    </message>
    <message>
        <source>全体像の確認</source>
        <translation>See the whole picture</translation>
    </message>
    <message>
        <source>先に「イメージを開く」で画像を読み込んでください</source>
        <translation>Open a picture first with “Open picture”</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>作者のWebサイトを開きますか？</source>
        <translation>Open the author&apos;s web site?</translation>
    </message>
    <message>
        <source>写真の向きを自動で直す</source>
        <translation>Turn photographs upright</translation>
    </message>
    <message>
        <source>イメージを開く</source>
        <translation>Open picture</translation>
    </message>
    <message>
        <source>完了イメージを保存</source>
        <translation>Save the result</translation>
    </message>
    <message>
        <source>スケーリング！</source>
        <translation>Scale!</translation>
    </message>
    <message>
        <source>結果の画像をクリップボードにコピーしました</source>
        <translation>The result picture is on the clipboard</translation>
    </message>
    <message>
        <source>被写体に合わせる</source>
        <translation>Auto: find the subject</translation>
    </message>
</context>
<context>
    <name>orvane::ui::OpenPictureDialog</name>
    <message>
        <source>イメージを開く</source>
        <translation>Open picture</translation>
    </message>
    <message>
        <source>すべての画像 (%1)</source>
        <translation>All pictures (%1)</translation>
    </message>
</context>
<context>
    <name>orvane::ui::ResizeSettingsPanel</name>
    <message>
        <source>拡大・原寸のみフィルタをかける</source>
        <translation>Filters only at 100 % or up</translation>
    </message>
    <message>
        <source>サイズ調節</source>
        <translation>Fit to size</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>ボックス</source>
        <translation>Box</translation>
    </message>
    <message>
        <source>サイドカット</source>
        <translation>Side cut</translation>
    </message>
    <message>
        <source>ストレッチ</source>
        <translation>Stretch</translation>
    </message>
    <message>
        <source>フィット</source>
        <translation>Fit</translation>
    </message>
    <message>
        <source>ボックスオプション</source>
        <translation>Box options</translation>
    </message>
    <message>
        <source>指定色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>くもりガラス</source>
        <translation>Frosted glass</translation>
    </message>
    <message>
        <source>リサイズメソッド</source>
        <translation>Resize method</translation>
    </message>
    <message>
        <source>リサイズ</source>
        <translation>Resize</translation>
    </message>
    <message>
        <source>にリサイズ</source>
        <translation>resize to</translation>
    </message>
    <message>
        <source>リサイズオプション (フィルタ)</source>
        <translation>Resize options (filters)</translation>
    </message>
    <message>
        <source>ワープシャープ</source>
        <translation>Warp sharp</translation>
    </message>
    <message>
        <source>強さ2倍</source>
        <translation>Strength ×2</translation>
    </message>
    <message>
        <source>弱</source>
        <translation>low</translation>
    </message>
    <message>
        <source>強</source>
        <translation>high</translation>
    </message>
    <message>
        <source>シャープ</source>
        <translation>Sharpen</translation>
    </message>
    <message>
        <source>拡大時のみ</source>
        <translation>Enlarging only</translation>
    </message>
    <message>
        <source>拡大時のみフィルタを適用します</source>
        <translation>Apply the filters only when enlarging</translation>
    </message>
    <message>
        <source>サイズの詳細設定</source>
        <translation>Advanced size settings</translation>
    </message>
    <message>
        <source>幅</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>高さ</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>フィルタプリセット</source>
        <translation>Filter presets</translation>
    </message>
    <message>
        <source>拡大・原寸のみ<byte value="xd"/>
フィルタをかける</source>
        <translation>Filters only<byte value="xd"/>
at 100 % or up</translation>
    </message>
    <message>
        <source>原寸</source>
        <translation>Original size</translation>
    </message>
</context>
<context>
    <name>orvane::ui::ResultExport</name>
    <message>
        <source>PNG イメージ (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
    <message>
        <source>GIF 画像 (*.gif)</source>
        <translation>GIF image (*.gif)</translation>
    </message>
    <message>
        <source>JPEG イメージファイル (*.jpg)</source>
        <translation>JPEG image file (*.jpg)</translation>
    </message>
    <message>
        <source>JPEG イメージファイル (*.jpeg)</source>
        <translation>JPEG image file (*.jpeg)</translation>
    </message>
    <message>
        <source>ビットマップ (*.bmp)</source>
        <translation>Bitmap (*.bmp)</translation>
    </message>
    <message>
        <source>保存する結果がまだありません。先にリサイズを実行してください。</source>
        <translation>There is no result to save yet. Run a resize first.</translation>
    </message>
    <message>
        <source>%1 の形式では保存できません（PNG / GIF / JPEG / BMP のみ）</source>
        <translation>%1 cannot be saved in that format (PNG, GIF, JPEG and BMP only)</translation>
    </message>
    <message>
        <source>%1 に保存しました</source>
        <translation>Saved as %1</translation>
    </message>
    <message>
        <source>ドラッグ用のフォルダ %1 を作れません</source>
        <translation>Cannot make the folder %1 for dragging</translation>
    </message>
    <message>
        <source>ドラッグ用のフォルダを %1 に作れません: %2</source>
        <translation>Cannot make a folder for dragging in %1: %2</translation>
    </message>
</context>
<context>
    <name>orvane::ui::ResultLogBox</name>
    <message>
        <source>拡大率ゲージ</source>
        <translation>Scaling ratio gauge</translation>
    </message>
    <message>
        <source>キー</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>値</source>
        <translation>Value</translation>
    </message>
</context>
<context>
    <name>orvane::ui::SizeTool</name>
    <message>
        <source>サイズの詳細設定</source>
        <translation>Advanced size settings</translation>
    </message>
    <message>
        <source>原寸</source>
        <translation>Actual</translation>
    </message>
    <message>
        <source>横</source>
        <translation>W</translation>
    </message>
    <message>
        <source>ピクセル</source>
        <translation>pixels</translation>
    </message>
    <message>
        <source>縦</source>
        <translation>H</translation>
    </message>
    <message>
        <source>ズーム指定</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>ピクセル指定</source>
        <translation>Pixels</translation>
    </message>
</context>
<context>
    <name>orvane::ui::SpanPreview</name>
    <message>
        <source>%1 台のモニターに広げた壁紙のプレビュー</source>
        <translation>Preview of the wallpaper spread over %1 monitors</translation>
    </message>
</context>
<context>
    <name>orvane::ui::SpanPreviewDialog</name>
    <message>
        <source>壁紙のプレビュー</source>
        <translation>Wallpaper preview</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>モニターの枠 (mm)</source>
        <translation>Bezel between monitors (mm)</translation>
    </message>
</context>
<context>
    <name>orvane::ui::WallpaperMenu</name>
    <message>
        <source>壁紙に設定</source>
        <translation>Set as wallpaper</translation>
    </message>
    <message>
        <source>%1 に設定</source>
        <translation>Set on %1</translation>
    </message>
    <message>
        <source>すべてのモニターに設定</source>
        <translation>Set on every monitor</translation>
    </message>
    <message>
        <source>全モニターにまたがって壁紙に設定</source>
        <translation>Spread across all monitors as wallpaper</translation>
    </message>
    <message>
        <source>壁紙に設定しました</source>
        <translation>Wallpaper set</translation>
    </message>
</context>
</TS>
